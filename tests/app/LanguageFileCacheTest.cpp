/*
 * Checks that the language file cache gives the same texts as an uncached read, parses an
 * unchanged file once, drops old files beyond its limit and notices changes on disk. The cache
 * takes its loader and its clock from outside: `CountingLoader` shows whether a lookup parsed the
 * file or used a kept document, and the clock decides whether a freshly written file counts as
 * settled. No test has to wait for a file to age.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/IniDocument.h"
#include "app/LanguageFileCache.h"
#include "app/ProfileFile.h"
#include "app/Texts.h"
#include "app/Utf8.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

// Literal bytes, embedded zeros included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // The array length gives the size, since a plain `const char*` would end at the first zero
    // byte. The literal's own terminator is dropped: the UTF-16LE case has N = 23 and yields 22
    // bytes.
    return std::string(literal, N - 1);
}

// A clock an hour ahead: every file just written counts as settled, so the cache keeps it.
std::chrono::system_clock::time_point AnHourLater() {
    return std::chrono::system_clock::now() + std::chrono::hours(1);
}

std::chrono::system_clock::time_point RealNow() {
    return std::chrono::system_clock::now();
}

// The profile reader, counting the files it parses.
struct CountingLoader {
    // Held by pointer so that copies of the loader add to the one count the test reads, and so
    // that the const call operator can raise it. Atomic because one test looks up from several
    // threads.
    std::shared_ptr<std::atomic<int>> parses = std::make_shared<std::atomic<int>>(0);
    bool operator()(const std::string& path, IniDocument& document) const {
        ++*parses;
        return LoadProfile(path, document);
    }
};

// Cuts the value as the profile reader does; without this the 300-character case would compare an
// uncut text with a cut one. A missing file, section or key ends up as an empty text.
std::string CachedText(LanguageFileCache& cache, const std::string& file, const char* section,
                       const char* key) {
    const auto document = cache.Get(file);
    const auto value = document ? document->Get(section, key) : std::nullopt;
    return Utf8Truncate(value.value_or(""), kTextMaxChars);
}

TEST(LanguageFileCache, ReadsTheSameTextsAsTheProfileReader) {
    const struct {
        const char* name;
        std::string content;
        const char* section;
        const char* key;
    } cases[] = {
        {"plain", "[Cli]\nMissingValue=A value is missing\n", "Cli", "MissingValue"},
        {"names ignore case", "[LoginDlg]\nTitle=Sign in\n", "LOGINDLG", "title"},
        {"blanks and quotes", "  [ A ]  \n  k  =  \" quoted \"  \n", "A", "k"},
        {"first section and key win", "[A]\nk=1\nk=2\n[a]\nk=3\n", "A", "k"},
        {"cut to 259 characters", "[A]\nk=" + std::string(300, 'x') + "\n", "A", "k"},
        {"cut by characters", "[A]\nk=" + std::string(130 * 2, 'x') + "\u00e9\u00e9\n", "A", "k"},
        {"UTF-16LE mark", Bytes("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0"), "A", "k"},
        {"UTF-8 mark", "\xEF\xBB\xBF[A]\r\nk=\xC3\xA9t\xC3\xA9\r\n", "A", "k"},
        {"missing key", "[A]\nother=1\n", "A", "k"},
        {"missing section", "[B]\nk=1\n", "A", "k"},
        {"comment is no key", "[A]\n;k=1\n", "A", ";k"},
    };
    TempDir dir;
    LanguageFileCache cache(LoadProfile, AnHourLater);
    for (const auto& c : cases) {
        const std::string file = dir.write(std::string("Langs/") + c.name + ".ini", c.content);
        // The expected text comes from the profile reader itself, so the cases check that the
        // readers agree, not what the text should be.
        const std::string uncached = ReadProfileString(file, c.section, c.key, "", kTextMaxChars);
        EXPECT_EQ(LoadText(file, c.section, c.key), uncached) << c.name;
        EXPECT_EQ(LanguageTexts(file).Get(c.section, c.key), uncached) << c.name;
        // The first lookup parses the file and the second can use the kept document; both must
        // give the same text.
        for (int lookup = 0; lookup < 2; ++lookup) {
            EXPECT_EQ(CachedText(cache, file, c.section, c.key), uncached) << c.name;
        }
    }
    EXPECT_EQ(LoadText(dir.file("Langs/None.ini"), "A", "k"), "");
    EXPECT_EQ(LanguageTexts(dir.file("Langs/None.ini")).Get("A", "k"), "");
    EXPECT_EQ(cache.Get(dir.file("Langs/None.ini")), nullptr);
    // A folder opens as a path but is no file to parse, so it must give null like a missing file.
    EXPECT_EQ(cache.Get(dir.path() + "/Langs"), nullptr);
}

TEST(LanguageFileCache, ParsesAFileOnceWhileItStaysTheSame) {
    TempDir dir;
    CountingLoader loader;
    LanguageFileCache cache(loader, AnHourLater);
    const std::string english = dir.write("Langs/English.ini", "[A]\nk=English\n");
    const std::string german = dir.write("Langs/German.ini", "[A]\nk=Deutsch\n");

    const auto first = cache.Get(english);
    for (int lookup = 0; lookup < 10; ++lookup) {
        // Compares pointers, not texts: the cache must hand out the very same document.
        EXPECT_EQ(cache.Get(english), first);
    }
    EXPECT_EQ(*loader.parses, 1);
    EXPECT_EQ(cache.Get(german)->Get("A", "k"), "Deutsch");
    // Loading the German file must not push out the English one, so the count stands at 2 and not
    // 3.
    EXPECT_EQ(cache.Get(english), first);
    EXPECT_EQ(*loader.parses, 2);

    // Lookups from several threads at once share the one parse.
    const std::string french = dir.write("Langs/French.ini",
                                         "[A]\nk=Fran\xC3\xA7"
                                         "ais\n");
    std::vector<std::thread> threads;
    // Four threads with 50 lookups each make 200 lookups, yet the count may rise only from 2 to 3.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int lookup = 0; lookup < 50; ++lookup) {
                EXPECT_EQ(cache.Get(french)->Get("A", "k"),
                          "Fran\xC3\xA7"
                          "ais");
            }
        });
    }
    // The threads use `cache` and `french` by reference, so they must end before the count is read
    // and before those locals go away.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(*loader.parses, 3);
}

TEST(LanguageFileCache, ForgetsTheLeastRecentlyUsedFileBeyondItsLimit) {
    TempDir dir;
    CountingLoader loader;
    LanguageFileCache cache(loader, AnHourLater);
    std::vector<std::string> files;
    // The `<=` makes one file more than the cache may keep, so loading the last one pushes out L0,
    // the file used longest ago.
    for (std::size_t i = 0; i <= LanguageFileCache::kMaxFiles; ++i) {
        files.push_back(dir.write("Langs/L" + std::to_string(i) + ".ini", "[A]\nk=1\n"));
    }
    for (const std::string& file : files) {
        cache.Get(file);
    }
    const int parses = *loader.parses;
    // The kept files are asked for first, because fetching the forgotten one again pushes out
    // another and would spoil the check on `files[1]`.
    cache.Get(files.back());
    cache.Get(files[1]);
    EXPECT_EQ(*loader.parses, parses);
    cache.Get(files.front());
    EXPECT_EQ(*loader.parses, parses + 1);
}

TEST(LanguageFileCache, SeesAFileChangedOnDisk) {
    const struct {
        const char* name;
        bool settled;  // the clock says the first version is old enough to be kept
        // A plain function pointer that is given the folder, as each case gets its own TempDir
        // only inside the loop.
        void (*change)(const TempDir& dir);
        const char* expected;  // null: the file can no longer be read
    } cases[] = {
        {"rewritten in place, same size, at once", false,
         [](const TempDir& dir) { dir.write("Langs/X.ini", "[A]\nk=two\n"); }, "two"},
        {"rewritten in place, other size", true,
         [](const TempDir& dir) { dir.write("Langs/X.ini", "[A]\nk=three\n"); }, "three"},
        {"replaced by another file", true,
         [](const TempDir& dir) {
             // "new" is as long as "one", so both files have 10 bytes and the size alone cannot
             // show the change.
             dir.write("Langs/Y.ini", "[A]\nk=new\n");
             std::rename(dir.file("Langs/Y.ini").c_str(), dir.file("Langs/X.ini").c_str());
         },
         "new"},
        {"written through the profile writer", true,
         [](const TempDir& dir) { WriteProfileString(dir.file("Langs/X.ini"), "A", "k", "set"); },
         "set"},
        {"removed", true, [](const TempDir& dir) { std::remove(dir.file("Langs/X.ini").c_str()); },
         nullptr},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string file = dir.write("Langs/X.ini", "[A]\nk=one\n");
        CountingLoader loader;
        // "one" and "two" have the same size and may be written within the same clock tick. With
        // the real time the first version is too fresh to be relied on; an hour ahead it would
        // count as settled.
        LanguageFileCache cache(loader, c.settled ? AnHourLater : RealNow);
        // This lookup also gives the cache its chance to keep the first version; without it the
        // change would go untested.
        ASSERT_EQ(cache.Get(file)->Get("A", "k"), "one") << c.name;
        c.change(dir);
        const auto document = cache.Get(file);
        if (c.expected == nullptr) {
            EXPECT_EQ(document, nullptr) << c.name;
        } else {
            ASSERT_NE(document, nullptr) << c.name;
            EXPECT_EQ(document->Get("A", "k"), c.expected) << c.name;
        }
    }
}

// Reads back right after each write, so a language kept from the round before would show up as a
// mismatch.
TEST(LanguageFileCache, StoredLanguageFollowsEveryWrite) {
    TempDir dir;
    for (const char* language : {"Spanish", "German", "French", "Russian"}) {
        ASSERT_TRUE(WriteStoredLanguage(dir.path(), language));
        EXPECT_EQ(ReadStoredLanguage(dir.path(), ""), language);
    }
    // The loop ends with "Russian", and the limit of 3 characters cuts it to "Rus".
    EXPECT_EQ(ReadStoredLanguage(dir.path(), "English", 3), "Rus");
}

}  // namespace
}  // namespace updatedeck
