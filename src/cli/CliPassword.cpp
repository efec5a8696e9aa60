#include "CliPassword.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace updatedeck {

std::optional<std::string> ReadFirstLine(std::FILE* in) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = getline(&buffer, &capacity, in);
    // getline may allocate or move the buffer even when it fails, so ownership is taken only after
    // the call.
    const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
    // A read error (a folder, a device that failed) is not an empty password.
    if (std::ferror(in)) {
        return std::nullopt;
    }
    std::string line = length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "";
    // "abc\r\n" loses the LF, then the CR, and gives "abc"; at end of file length is -1 and the
    // line stays empty.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

KnownPassword ReadKnownPassword(const CliSignInOptions& options, std::FILE* standardInput) {
    if (options.passwordStdin) {
        return {ReadFirstLine(standardInput).value_or(""), {}};
    }
    if (options.passwordFile) {
        const std::string& path = *options.passwordFile;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            return {std::nullopt, path};
        }
        struct stat info;
        const bool openToOthers =
            fstat(fileno(file), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
        auto line = ReadFirstLine(file);
        std::fclose(file);
        if (!line) {
            return {std::nullopt, path};
        }
        return {std::move(line), {}, openToOthers};
    }
    return {options.password, {}};
}

}  // namespace updatedeck
