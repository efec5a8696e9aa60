#pragma once

#include <string>

namespace CLI {
class App;
}

namespace updatedeck {

// The program's --help: its options, every command with its summary, then the options of each
// command, wrapped for an 80-column terminal. It is also the source of the manual page, whose
// sections follow its headings ("Options of download:" becomes OPTIONS OF DOWNLOAD).
std::string ProgramHelp(const CLI::App& app);

}  // namespace updatedeck
