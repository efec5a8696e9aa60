#include "InstallHistory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/reader.h>
#include <json/writer.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "StorageLayout.h"

namespace updatedeck {
namespace {

std::string RecordLine(const InstallRecord& record) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    // Line breaks in the texts are written as escapes: the record stays one line.
    return Json::writeString(builder, RecordJson(record)) + "\n";
}

std::optional<InstallRecord> ParseLine(std::string_view line) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string error;
    if (!reader->parse(line.data(), line.data() + line.size(), &value, &error)) {
        return std::nullopt;
    }
    return RecordFromJson(value);
}

// True when the file's last byte ends a line, or the file is empty.
bool EndsWithLineBreak(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0 || info.st_size == 0) {
        return true;
    }
    char last = '\n';
    return pread(fd, &last, 1, info.st_size - 1) != 1 || last == '\n';
}

FileResult SystemFailure(const std::string& path, int error) {
    return {false, path + ": " + std::strerror(error)};
}

// The history file, never through a link and never anything but a regular file: a FIFO would
// hang the program, a device would feed it without end. Locked as `lock` asks (flock). An
// append lock is taken on the file the name leads to once it is held: a trim of another
// process may have put a new file in its place meanwhile.
int OpenHistory(const std::string& path, int flags, int lock, int& error) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = errno;
            return -1;
        }
        struct stat held;
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            error = S_ISREG(held.st_mode) ? errno : EINVAL;
            close(fd);
            return -1;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        struct stat named;
        if (flock(fd, lock) != 0) {
            error = errno;
            close(fd);
            return -1;
        }
        if (stat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev) {
            return fd;
        }
        close(fd);
    }
    error = EAGAIN;
    return -1;
}

std::string FailureText(const std::string& path, int error) {
    return path + ": " +
           (error == EINVAL ? std::string("not a regular file") : std::strerror(error));
}

std::string KeyOf(const InstallRecord& record) {
    const InstallTarget& target = record.target;
    std::string key = std::to_string(static_cast<int>(target.kind));
    key += '\n';
    if (target.serial.empty()) {
        key += '@';
        key += MountPointKey(target.mountPoint);
    } else {
        key += target.serial;
    }
    key += '\n';
    key += record.name;
    return key;
}

// Lines of `in` from where it stands, up to `limit` bytes, each given to `take` with its offset.
template <typename Take>
bool ReadLines(std::FILE* in, std::uint64_t start, std::uint64_t limit, Take take) {
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    std::uint64_t at = start;
    while (at - start < limit && (length = getline(&line, &capacity, in)) >= 0) {
        take(std::string_view(line, static_cast<std::size_t>(length)), at);
        at += static_cast<std::uint64_t>(length);
    }
    std::free(line);
    return !std::ferror(in);
}

}  // namespace

InstallHistory InstallHistory::InAppDir(const std::string& appDir) {
    return InstallHistory(InstallHistoryFile(appDir));
}

FileResult InstallHistory::Append(const InstallRecord& record) const {
    int openError = 0;
    constexpr int kFlags = O_RDWR | O_APPEND | O_CREAT;
    int fd = OpenHistory(path_, kFlags, LOCK_EX, openError);
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > maxBytes_ &&
        Trim(fd).ok) {
        // The trimmed history is a new file; the record goes there. A trim that failed leaves
        // the old one to take it: a long history is better than a lost record.
        close(fd);
        fd = OpenHistory(path_, kFlags, LOCK_EX, openError);
    }
    if (fd < 0) {
        return {false, FailureText(path_, openError)};
    }
    std::string line = RecordLine(record);
    if (!EndsWithLineBreak(fd)) {
        line.insert(line.begin(), '\n');
    }
    // One write is one append: the record lands whole after whatever is there. Only a full disk
    // or a signal cuts a write short; what is left follows so that the line still ends.
    std::size_t done = 0;
    int error = 0;
    while (done < line.size()) {
        const ssize_t wrote = write(fd, line.data() + done, line.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            error = wrote < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (error == 0 && fdatasync(fd) != 0) {
        error = errno;
    }
    close(fd);
    return error == 0 ? FileResult{true, {}} : SystemFailure(path_, error);
}

InstallHistoryReading InstallHistory::Read() const {
    InstallHistoryReading reading;
    int openError = 0;
    const int fd = OpenHistory(path_, O_RDONLY, LOCK_SH, openError);
    if (fd < 0) {
        reading.ok = openError == ENOENT;
        if (!reading.ok) {
            reading.error = FailureText(path_, openError);
        }
        return reading;
    }
    struct stat info;
    fstat(fd, &info);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    std::FILE* in = fdopen(fd, "rb");
    if (!in) {
        reading.error = FailureText(path_, errno);
        close(fd);
        return reading;
    }
    // Past the bound only the newest records count; the first line there is likely cut.
    const std::uint64_t start = size > maxBytes_ ? size - maxBytes_ : 0;
    bool skipFirst = start > 0 && fseeko(in, static_cast<off_t>(start), SEEK_SET) == 0;
    reading.ok = ReadLines(in, start, maxBytes_, [&](std::string_view line, std::uint64_t) {
        if (std::exchange(skipFirst, false)) {
            return;
        }
        if (std::optional<InstallRecord> record = ParseLine(line)) {
            reading.records.push_back(std::move(*record));
        }
    });
    if (!reading.ok) {
        reading.error = FailureText(path_, errno);
    }
    std::fclose(in);
    return reading;
}

// Rewrites the history with the records of its newer half and, from the older part, the newest
// record of each row on each target that the newer half does not hold; the file replaces the
// old one whole. Called with the exclusive lock held.
FileResult InstallHistory::Trim(int fd) const {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return SystemFailure(path_, errno);
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t cut = size - maxBytes_ / 2;
    std::map<std::string, std::pair<std::uint64_t, std::string>> olderNewest;
    std::vector<std::string> newer;
    std::map<std::string, bool> inNewer;
    const int readFd = dup(fd);
    std::FILE* in = readFd >= 0 ? fdopen(readFd, "rb") : nullptr;
    if (!in) {
        if (readFd >= 0) {
            close(readFd);
        }
        return SystemFailure(path_, errno);
    }
    rewind(in);
    const bool read = ReadLines(in, 0, size, [&](std::string_view line, std::uint64_t at) {
        const std::optional<InstallRecord> record = ParseLine(line);
        if (!record) {
            return;
        }
        std::string text(line);
        if (text.empty() || text.back() != '\n') {
            text += '\n';
        }
        if (at >= cut) {
            inNewer[KeyOf(*record)] = true;
            newer.push_back(std::move(text));
        } else {
            olderNewest[KeyOf(*record)] = {at, std::move(text)};
        }
    });
    std::fclose(in);
    if (!read) {
        return SystemFailure(path_, errno);
    }
    std::map<std::uint64_t, const std::string*> kept;
    for (const auto& [key, entry] : olderNewest) {
        if (!inNewer.contains(key)) {
            kept[entry.first] = &entry.second;
        }
    }
    std::string bytes;
    for (const auto& [at, line] : kept) {
        bytes += *line;
    }
    for (const std::string& line : newer) {
        bytes += line;
    }
    return WriteFileAtomically(path_, bytes);
}

}  // namespace updatedeck
