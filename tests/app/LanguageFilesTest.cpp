// Checks the language files shipped with the program: every file carries every key the program
// reads, and its display name is its own base name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/IniDocument.h"
#include "app/LanguageList.h"
#include "app/ProfileFile.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

// The folder comes from a macro rather than the working directory, so the tests find the same
// language files wherever they are run from.
const std::string kDataDir = UPDATEDECK_DATA_DIR;

// One entry that a language file must hold, named by its INI section and the key inside it.
struct RequiredKey {
    std::string section;
    std::string key;
};

// Reads the key list line by line, each as section, tab, key. Blank lines, lines that start with #
// and lines without a tab are skipped. A list that cannot be opened gives an empty vector, since
// getline fails at once, so the caller has to check the size.
std::vector<RequiredKey> RequiredKeys() {
    std::vector<RequiredKey> keys;
    std::ifstream in(UPDATEDECK_LANGUAGE_KEYS);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos) {
            keys.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
    }
    return keys;
}

// Takes each entry of the folder unfiltered, in no fixed order. A stray notes.txt would therefore
// show up as a language named "notes". A missing folder throws from directory_iterator.
std::vector<std::filesystem::path> ShippedLanguageFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir + "/Langs")) {
        files.push_back(entry.path());
    }
    return files;
}

// Comparing whole sets reports a missing language as well as an extra one.
TEST(LanguageFiles, TheEightLanguagesAreShipped) {
    std::set<std::string> names;
    for (const auto& file : ShippedLanguageFiles()) {
        names.insert(file.stem().string());
    }
    const std::set<std::string> expected = {"Chinese", "English",    "French",  "German",
                                            "Italian", "Portuguese", "Russian", "Spanish"};
    EXPECT_EQ(names, expected);
}

TEST(LanguageFiles, EveryFileHasEveryKeyWithAUsableValue) {
    const std::vector<RequiredKey> keys = RequiredKeys();
    // Without this floor an unreadable or truncated key list would leave the inner loop with
    // little or nothing to check, and the test would pass.
    ASSERT_GT(keys.size(), 100u);
    for (const auto& file : ShippedLanguageFiles()) {
        IniDocument doc;
        ASSERT_TRUE(LoadProfile(file.string(), doc)) << file;
        for (const RequiredKey& required : keys) {
            const auto value = doc.Get(required.section, required.key);
            ASSERT_TRUE(value.has_value())
                << file.filename() << " lacks [" << required.section << "] " << required.key;
            EXPECT_FALSE(value->empty()) << file.filename() << " " << required.key;
            // LoadText cuts at 259 characters, so a longer value would be shown incomplete.
            // Characters are counted rather than bytes, because a Chinese or Russian text takes
            // several bytes for each.
            EXPECT_LE(Utf8CountChars(*value), 259u) << file.filename() << " " << required.key;
            EXPECT_EQ(value->find('%'), std::string::npos)
                << file.filename() << " " << required.key << " would be taken for a format";
        }
        EXPECT_EQ(doc.Get("Setting", "Language"), file.stem().string());
    }
}

TEST(LanguageFiles, EveryShippedLanguageHasItsCatalogueId) {
    const struct {
        const char* name;
        int id;
    } ids[] = {{"English", 1001}, {"Chinese", 1002}, {"Italian", 1003}, {"German", 1},
               {"Russian", 3},    {"French", 4},     {"Spanish", 5},    {"Portuguese", 6}};
    for (const auto& entry : ids) {
        EXPECT_EQ(LanguageIdFor(kDataDir, entry.name), entry.id) << entry.name;
    }
    // The loop above looks up fixed names and would not notice a list that drops or repeats an
    // entry; the size does.
    EXPECT_EQ(BuildLanguageList(kDataDir).size(), 8u);
}

}  // namespace
}  // namespace updatedeck
