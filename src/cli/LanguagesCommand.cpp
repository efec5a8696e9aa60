#include "LanguagesCommand.h"

#include <cstdio>

#include "app/LanguageChoice.h"
#include "app/LanguageList.h"
#include "app/Texts.h"

namespace updatedeck {

int RunLanguagesCommand(CliRun& run) {
    const std::string& appDir = run.context.session.appDir;
    const std::vector<std::string> entries = BuildLanguageList(appDir);
    const auto selected = FindLanguageEntry(entries, ResolveLanguage(appDir));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool mark = selected && *selected == i;
        std::printf("%s%s\t%d\n", mark ? "*" : " ", entries[i].c_str(),
                    LanguageIdFor(appDir, entries[i]));
    }
    return 0;
}

}  // namespace updatedeck
