#pragma once

#include <string>

namespace updatedeck {

// Which folder a start without --app-dir works in. A portable program folder (the build's dist/
// or a copy the user can write to) is used as it is. An installed program keeps its shipped files
// read-only under the prefix and works in the user's data folder, where the shipped files are
// linked in, so that every reader finds them beside what the program writes.
struct StartFolders {
    std::string programDir;  // the folder the program reads and writes
    std::string shippedDir;  // where the shipped files are; equal to programDir when portable
    bool installed = false;
};

// What a start depends on from outside, so that tests can place it anywhere.
struct StartEnvironment {
    std::string executableFolder;
    std::string xdgDataHome;  // $XDG_DATA_HOME, may be empty
    std::string home;         // $HOME, may be empty
};

StartEnvironment CurrentStartEnvironment();

// <exe>/../share/updatedeck when it holds the shipped files, else the executable's folder.
std::string ShippedFolder(const std::string& executableFolder);

// $XDG_DATA_HOME/UpdateDeck, else $HOME/.local/share/UpdateDeck; empty without either.
std::string UserDataFolder(const StartEnvironment& environment);

StartFolders ChooseStartFolders(const StartEnvironment& environment);

// Creates the user's data folder and links each shipped file it lacks. A file of the user's own
// there (a Settings.ini, say) is left alone and so read in place of the shipped one; a file the
// program rewrites replaces its link rather than writing through it. False when the folder cannot
// be made.
bool PrepareUserDataFolder(const StartFolders& folders);

}  // namespace updatedeck
