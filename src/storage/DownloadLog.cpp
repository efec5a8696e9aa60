/*
 * Builds the numbered entries of the download log in memory, three per row, and hands them to the
 * profile writer in one call. The numbers stay free of gaps and clashes only while passes count up
 * from 0 with the same row count.
 */
#include "DownloadLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "StorageLayout.h"
#include "app/ProfileFile.h"

namespace updatedeck {

long DownloadLogEntry(std::size_t row, std::size_t pass, std::size_t rowCount) {
    // With 5 rows, row 0 of pass 1 gets 0 + 1 + 5 * 1 = 6, right after entry 5, the last of pass
    // 0.
    return static_cast<long>(row + 1 + rowCount * pass);
}

FileResult WriteDownloadLog(const std::string& appDir, std::size_t pass,
                            const std::vector<DownloadLogRow>& rows) {
    if (rows.empty()) {
        return {true, {}};
    }
    std::vector<ProfileEntry> entries;
    std::string entry;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        entry = std::to_string(DownloadLogEntry(row, pass, rows.size()));
        entries.push_back({"LogSoft", entry, rows[row].versionDetailId});
        entries.push_back({"Version", entry, rows[row].version});
        entries.push_back({"SoftName", entry, rows[row].softName});
    }
    // `entry` still holds the last row's number, so the total covers the earlier passes too.
    entries.push_back({"LogSoft", "TotalCnt", entry});
    return WriteProfileStrings(DownloadLogFile(appDir), entries);
}

FileResult DeleteDownloadLog(const std::string& appDir) {
    const std::string path = DownloadLogFile(appDir);
    struct stat info;
    // chmod follows symbolic links, so lstat first makes sure that the path is a regular file
    // itself.
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR);
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return {false, path + ": " + std::strerror(errno)};
    }
    return {true, {}};
}

}  // namespace updatedeck
