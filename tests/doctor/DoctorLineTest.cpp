// A report's lines as a technician reads them: the status words in the reader's language, the
// ids of one report in one column whatever the words' lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Texts.h"
#include "app/Utf8.h"
#include "doctor/DoctorTexts.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

std::vector<std::string> Lines(const DoctorStatusWords& words) {
    std::vector<std::string> lines;
    for (const auto& [id, status] : {std::pair{"folder.space", DoctorStatus::Ok},
                                     std::pair{"scanner.port", DoctorStatus::Warn},
                                     std::pair{"network.config.global", DoctorStatus::Fail}}) {
        lines.push_back(DoctorLine({id, "", status, "found", "fix"}, words));
    }
    return lines;
}

TEST(DoctorLine, SpeaksTheReadersLanguageWithTheIdsInOneColumn) {
    struct Case {
        const char* language;
        std::vector<std::string> starts;  // of the OK, WARN and FAIL lines, up to the id
    };
    const std::vector<Case> cases = {
        {"English", {"OK    ", "WARN  ", "FAIL  "}},
        {"German", {"OK       ", "WARNUNG  ", "FEHLER   "}},
        {"Chinese", {"正常  ", "警告  ", "失败  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const LanguageTexts texts(std::string(UPDATEDECK_DATA_DIR) + "/Langs/" + c.language +
                                  ".ini");
        const std::vector<std::string> lines = Lines(DoctorTexts(texts).StatusWords());
        EXPECT_EQ(lines[0], c.starts[0] + "folder.space  found \xE2\x80\x94 fix");
        EXPECT_EQ(lines[1].substr(0, c.starts[1].size() + 7), c.starts[1] + "scanner");
        EXPECT_EQ(lines[2].substr(0, c.starts[2].size() + 7), c.starts[2] + "network");
        const auto idColumn = [&](int i, const char* id) {
            return Utf8CountChars(lines[i].substr(0, lines[i].find(id)));
        };
        EXPECT_EQ(idColumn(1, "scanner.port"), idColumn(0, "folder.space"));
        EXPECT_EQ(idColumn(2, "network.config"), idColumn(0, "folder.space"));
    }
}

// A language file of an older release lacks the words: its lines show the English ones rather
// than a key's name.
TEST(DoctorLine, ALanguageFileWithoutTheWordsKeepsTheEnglishOnes) {
    TempDir dir;
    const LanguageTexts texts(dir.write("Old.ini", "[Doctor]\nTitle=Systemprüfung\n"));
    EXPECT_EQ(Lines(DoctorTexts(texts).StatusWords()), Lines(DoctorStatusWords{}));
    EXPECT_EQ(Lines(DoctorStatusWords{})[1].substr(0, 6), "WARN  ");
}

}  // namespace
}  // namespace updatedeck
