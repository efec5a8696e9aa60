#include "InstallHistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/reader.h>
#include <json/writer.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

}  // namespace

InstallHistory InstallHistory::InAppDir(const std::string& appDir) {
    return InstallHistory(InstallHistoryFile(appDir));
}

FileResult InstallHistory::Append(const InstallRecord& record) const {
    const int fd = open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return SystemFailure(path_, errno);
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
    std::FILE* in = std::fopen(path_.c_str(), "rbe");
    if (!in) {
        reading.ok = errno == ENOENT;
        if (!reading.ok) {
            reading.error = path_ + ": " + std::strerror(errno);
        }
        return reading;
    }
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    while ((length = getline(&line, &capacity, in)) >= 0) {
        if (std::optional<InstallRecord> record =
                ParseLine(std::string_view(line, static_cast<std::size_t>(length)))) {
            reading.records.push_back(std::move(*record));
        }
    }
    reading.ok = !std::ferror(in);
    if (!reading.ok) {
        reading.error = path_ + ": " + std::strerror(errno);
    }
    std::free(line);
    std::fclose(in);
    return reading;
}

}  // namespace updatedeck
