/*
 * Writes and reads back the small text files kept on a card and in the application folder, each
 * test in temporary folders of its own. Some checks compare the raw bytes, which fixes line
 * endings, key order and spelling; others go through the matching read functions. Refused and
 * interrupted writes are judged by what is left on disk. Where a test makes several writes, their
 * order counts, because later ones update what earlier ones left.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "WriteLimit.h"
#include "app/ProfileFile.h"
#include "storage/CardIdentity.h"
#include "storage/DownloadLog.h"
#include "storage/InstalledVersions.h"
#include "storage/LanguageCache.h"
#include "storage/StorageLayout.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;
using testing::WriteLimit;

TEST(CardIdentity, WrittenOnACardWithoutOneAndReadBack) {
    TempDir card;
    ASSERT_TRUE(WriteCardIdentity(card.path(), {"968390000110", "s3cret"}).ok);
    // A new file gets the folder, CRLF line ends and Password ahead of SN.
    EXPECT_EQ(card.read("HB2/QUENTARO.ini"), "[Info]\r\nPassword=s3cret\r\nSN=968390000110\r\n");
    const CardIdentity identity = ReadCardIdentity(card.path());
    EXPECT_EQ(identity.serialNo, "968390000110");
    EXPECT_EQ(identity.password, "s3cret");
}

TEST(CardIdentity, FindsTheScannersFolderWhateverItsCaseAndKeepsOtherKeys) {
    TempDir card;
    // The existing file differs in the case of folder, file, section and key, and uses bare LF.
    card.write("hb2/quentaro.INI", "[INFO]\nsn=111111111111\nModel=X\n");
    ASSERT_TRUE(WriteCardIdentity(card.path(), {"222222222222", "pw"}).ok);
    // On a case-sensitive file system a writer that ignored the existing folder would have made a
    // second one here.
    EXPECT_FALSE(card.exists("HB2"));
    // The value is replaced in its old position although the key was spelled sn, the unrelated
    // Model stays, the missing Password goes to the end of the section, and the LF line ends are
    // kept.
    EXPECT_EQ(card.read("hb2/quentaro.INI"), "[INFO]\nSN=222222222222\nModel=X\nPassword=pw\n");
    // A trailing slash on the card path must not matter.
    EXPECT_EQ(ReadCardIdentity(card.path() + "/").serialNo, "222222222222");
    EXPECT_EQ(CardUnpackFolder(card.path()), card.path() + "/TQ_CORE");
}

TEST(CardIdentity, KeepsThePreviousFileWhenTheWriteIsRefusedOrBreaksOff) {
    TempDir card;
    const std::string before = "[Info]\r\nPassword=old\r\nSN=111111111111\r\n";
    card.write("HB2/QUENTARO.ini", before);
    // A line break would let the password add keys or sections of its own.
    EXPECT_FALSE(WriteCardIdentity(card.path(), {"222222222222", "x\r\n[Info]\r\nSN=9"}).ok);
    EXPECT_EQ(card.read("HB2/QUENTARO.ini"), before);
    {
        // The limiter lives for this block alone, so the write breaks off and the checks below run
        // without it.
        WriteLimit pulled(10);
        EXPECT_FALSE(WriteCardIdentity(card.path(), {"222222222222", "new"}).ok);
    }
    EXPECT_EQ(card.read("HB2/QUENTARO.ini"), before);
    // One entry in the folder means that the broken write left no temporary file beside the
    // original.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(card.file("HB2")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(CardIdentity, MissingCardGivesEmptyFieldsAndAFailedWrite) {
    TempDir dir;
    // A missing card is not an error for the reader, which gives empty fields, so callers must
    // test for those. The writer does report it.
    const CardIdentity none = ReadCardIdentity(dir.file("gone"));
    EXPECT_TRUE(none.serialNo.empty() && none.password.empty());
    EXPECT_FALSE(WriteCardIdentity(dir.file("gone"), {"1", "2"}).ok);
}

TEST(InstalledVersions, RecordsUnderTheNameTheListShows) {
    TempDir app;
    struct Case {
        const char* catalogueName;
        const char* shownName;
    };
    // The match is exact and depends on case: "TOYOTA" is shown as "TOYOTA/LEXUS", but "toyota" is
    // left as it is.
    for (const Case& c : {Case{"TOYOTA", "TOYOTA/LEXUS"}, Case{"USA FORD", "FORD"},
                          Case{"BENZ", "BENZ"}, Case{"toyota", "toyota"}}) {
        EXPECT_EQ(ShownSoftwareName(c.catalogueName), c.shownName);
    }
    ASSERT_TRUE(WriteInstalledVersion(app.path(), "TOYOTA", "V11.20").ok);
    ASSERT_TRUE(WriteInstalledVersion(app.path(), "USA FORD", "V10.00").ok);
    ASSERT_TRUE(WriteInstalledVersion(app.path(), "TOYOTA", "V11.30").ok);
    // The second write for TOYOTA replaces V11.20 in place, so there is one line per software and
    // it keeps its position ahead of FORD.
    EXPECT_EQ(app.read("Version.ini"), "[SoftVersion]\r\nTOYOTA/LEXUS=V11.30\r\nFORD=V10.00\r\n");
    EXPECT_EQ(ReadInstalledVersion(app.path(), "TOYOTA/LEXUS"), "V11.30");
    // Writing takes the catalogue name and converts it, but reading looks up the shown name as
    // given, so the catalogue name finds nothing.
    EXPECT_EQ(ReadInstalledVersion(app.path(), "TOYOTA"), "");
    EXPECT_EQ(ReadInstalledVersion("", "FORD"), "");
}

TEST(InstalledVersions, RefusesNamesThatWouldBreakTheFile) {
    TempDir app;
    // An empty or blank name gives no usable key, "=" would split it early, a leading bracket
    // would read as a section, and a line break would start another line.
    for (const char* name : {"", "  ", "A=B", "[Evil]", "X\nY"}) {
        EXPECT_FALSE(WriteInstalledVersion(app.path(), name, "V1.00").ok) << name;
    }
    EXPECT_FALSE(WriteInstalledVersion(app.path(), "BENZ", "V1\r\n[SoftVersion]").ok);
    // None of the refused writes may create the file, not even an empty one.
    EXPECT_FALSE(app.exists("Version.ini"));
}

TEST(LanguageCache, HistoryOfOneSoftware) {
    TempDir app;
    // The folders are made first because the cache file lies inside DownLoadSoft.
    ASSERT_TRUE(EnsureWorkingFolders(app.path()).ok);
    const std::string file = LanguageCacheFile(app.path(), 1001);
    EXPECT_EQ(file, app.path() + "/DownLoadSoft/English.ini");
    ASSERT_TRUE(
        WriteVersionHistory(file, 12, {{"V11.20", 501}, {"V11.10", 477}}, "V11.20,V11.10,").ok);
    ASSERT_TRUE(WriteVersionHistory(file, 7, {{"V01.00", 9}}, "V01.00,").ok);
    // Each software id is a section. It maps every version to its detail id and, under a key equal
    // to the id itself, keeps the version list as passed in, trailing comma included. The second
    // write adds a section and leaves the first alone.
    EXPECT_EQ(app.read("DownLoadSoft/English.ini"),
              "[12]\r\nV11.20=501\r\nV11.10=477\r\n12=V11.20,V11.10,\r\n[7]\r\nV01.00=9\r\n7=V01."
              "00,\r\n");
    EXPECT_EQ(ReadCachedDetailId(file, "12", "V11.10"), "477");
    EXPECT_EQ(ReadCachedVersionList(file, "12"), "V11.20,V11.10,");
    // An empty section name and an unknown version both give an empty string rather than an error.
    EXPECT_EQ(ReadCachedDetailId(file, "", "V11.10"), "");
    EXPECT_EQ(ReadCachedDetailId(file, "12", "V09.00"), "");
}

TEST(LanguageCache, FileNamesOfTheLanguageIds) {
    // The last two rows, 2 and -1, have no file of their own and fall back to English.
    const std::pair<int, const char*> table[] = {
        {1, "German.ini"},     {3, "Russian.ini"}, {4, "French.ini"},     {5, "Spanish.ini"},
        {6, "Portuguese.ini"}, {9, "Dutch.ini"},   {1001, "English.ini"}, {1002, "Chinese.ini"},
        {1003, "Italian.ini"}, {2, "English.ini"}, {-1, "English.ini"}};
    for (const auto& [id, name] : table) {
        EXPECT_EQ(LanguageCacheFileName(id), name) << id;
    }
}

TEST(DownloadLog, TwoPassesOverFourRowsStoppedInTheSecond) {
    TempDir app;
    // The third row lacks a detail id and the fourth is wholly empty; both must still take up an
    // entry, or the numbering of the second pass would shift.
    const std::vector<DownloadLogRow> rows = {{"9001", "V2.00", "Scanner Firmware"},
                                              {"501", "V11.20", "TOYOTA/LEXUS"},
                                              {"", "V10.00", "FORD"},
                                              {"", "", ""}};
    ASSERT_TRUE(WriteDownloadLog(app.path(), 0, rows).ok);
    EXPECT_EQ(ReadProfileInt(DownloadLogFile(app.path()), "LogSoft", "TotalCnt", -1), 4);
    // Numbering continues at pass times row count: pass 1 over 4 rows fills entries 5 to 8 and
    // raises the total to 8.
    ASSERT_TRUE(WriteDownloadLog(app.path(), 1, rows).ok);
    // The run stops during the second pass: the log stays, with every entry of both passes.
    const std::string log = DownloadLogFile(app.path());
    EXPECT_EQ(ReadProfileInt(log, "LogSoft", "TotalCnt", -1), 8);
    for (int entry = 1; entry <= 8; ++entry) {
        // Entries count from 1 and rows from 0, so entry 6 maps to (6 - 1) % 4 = 1, the second
        // row.
        const DownloadLogRow& row = rows[(entry - 1) % 4];
        const std::string key = std::to_string(entry);
        // The default "?" separates a missing key from one stored empty, which matters for the
        // rows without a detail id.
        EXPECT_EQ(ReadProfileString(log, "LogSoft", key, "?", 99), row.versionDetailId) << entry;
        EXPECT_EQ(ReadProfileString(log, "Version", key, "?", 99), row.version) << entry;
        EXPECT_EQ(ReadProfileString(log, "SoftName", key, "?", 99), row.softName) << entry;
    }
    // A completed run removes it, also when it was made read-only.
    std::filesystem::permissions(log, std::filesystem::perms::owner_read);
    EXPECT_TRUE(DeleteDownloadLog(app.path()).ok);
    EXPECT_FALSE(app.exists("LogDownload.ini"));
    // Deleting a log that is already gone counts as success, so cleaning up twice does no harm.
    EXPECT_TRUE(DeleteDownloadLog(app.path()).ok);
    // Without rows there is nothing to log: the call succeeds but creates no file.
    EXPECT_TRUE(WriteDownloadLog(app.path(), 0, {}).ok);
    EXPECT_FALSE(app.exists("LogDownload.ini"));
}

TEST(WorkingFolders, CreatedWhenMissingAndAFileInTheWayIsReported) {
    TempDir app;
    ASSERT_TRUE(EnsureWorkingFolders(app.path()).ok);
    // The second call finds both folders in place and must succeed as well.
    ASSERT_TRUE(EnsureWorkingFolders(app.path()).ok);
    EXPECT_TRUE(std::filesystem::is_directory(DownloadFolder(app.path())));
    EXPECT_TRUE(std::filesystem::is_directory(StagingFolder(app.path())));
    EXPECT_EQ(StagingFolder(app.path()), app.path() + "/UpradeDataFile");
    // No firmware folder exists yet, so the default spelling is returned; once one exists in
    // another case, as below, its own spelling is used.
    EXPECT_EQ(DownloadFirmwareFolder(app.path()), app.path() + "/DownLoadSoft/HB2/FIRMWARE");
    app.write("DownLoadSoft/Hb2/firmware/f.bin", "f");
    EXPECT_EQ(DownloadFirmwareFolder(app.path()), app.path() + "/DownLoadSoft/Hb2/firmware");

    TempDir blocked;
    blocked.write("UpradeDataFile", "a file");
    const FileResult result = EnsureWorkingFolders(blocked.path());
    EXPECT_FALSE(result.ok);
    // The error names the path in the way, so the message can tell the user what to remove.
    EXPECT_NE(result.error.find("UpradeDataFile"), std::string::npos);
    // The download folder is still created although the staging folder fails, so a failed result
    // does not mean that nothing was changed.
    EXPECT_TRUE(blocked.exists("DownLoadSoft"));
}

}  // namespace
}  // namespace updatedeck
