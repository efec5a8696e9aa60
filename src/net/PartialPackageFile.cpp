#include "PartialPackageFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "app/AtomicFile.h"

namespace updatedeck {
namespace {

constexpr std::string_view kPartSuffix = ".part";
constexpr std::string_view kNoteSuffix = ".part.about";

std::map<std::string, std::string> ParseNote(std::string_view text) {
    std::map<std::string, std::string> values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            values[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return values;
}

bool ParseCount(const std::string& text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Values are single lines: a note whose fields could hold a line break is never written.
bool OneLine(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

bool IsPartialPackageName(const std::string& name) {
    return name.ends_with(kPartSuffix) || name.ends_with(kNoteSuffix);
}

std::string PartialPackageFile::PartPath(const std::string& fileName) const {
    return folder_ + "/" + fileName + std::string(kPartSuffix);
}

std::string PartialPackageFile::NotePath(const std::string& fileName) const {
    return folder_ + "/" + fileName + std::string(kNoteSuffix);
}

bool PartialPackageFile::Save(const PartialPackage& partial) const {
    if (!OneLine(partial.serialNo) || !OneLine(partial.versionDetailId) ||
        !OneLine(partial.validator)) {
        return false;
    }
    const std::string note =
        "SerialNo=" + partial.serialNo + "\nVersionDetailId=" + partial.versionDetailId +
        "\nValidator=" + partial.validator + "\nTotal=" + std::to_string(partial.total) + "\n";
    return WriteFileAtomically(NotePath(partial.fileName), note).ok;
}

std::optional<PartialPackage> PartialPackageFile::Read(const std::string& fileName) const {
    std::string text;
    if (!ReadWholeFile(NotePath(fileName), text)) {
        return std::nullopt;
    }
    std::map<std::string, std::string> values = ParseNote(text);
    PartialPackage partial;
    partial.fileName = fileName;
    partial.serialNo = values["SerialNo"];
    partial.versionDetailId = values["VersionDetailId"];
    partial.validator = values["Validator"];
    partial.rangesOffered = true;
    struct stat info;
    if (!ParseCount(values["Total"], partial.total) ||
        lstat(PartPath(fileName).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    partial.received = static_cast<std::uint64_t>(info.st_size);
    return partial;
}

std::optional<PartialPackage> PartialPackageFile::Find(const std::string& serialNo,
                                                       const std::string& versionDetailId) const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(kNoteSuffix)) {
            continue;
        }
        const std::optional<PartialPackage> partial =
            Read(name.substr(0, name.size() - kNoteSuffix.size()));
        if (partial && partial->Resumable(serialNo, versionDetailId)) {
            return partial;
        }
    }
    return std::nullopt;
}

void PartialPackageFile::Remove(const std::string& fileName) const {
    unlink(PartPath(fileName).c_str());
    unlink(NotePath(fileName).c_str());
}

void PartialPackageFile::RemoveAllBut(
    const std::function<bool(const PartialPackage&)>& keep) const {
    std::error_code error;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(kNoteSuffix)) {
            names.insert(name.substr(0, name.size() - kNoteSuffix.size()));
        } else if (name.ends_with(kPartSuffix)) {
            names.insert(name.substr(0, name.size() - kPartSuffix.size()));
        }
    }
    for (const std::string& fileName : names) {
        const std::optional<PartialPackage> partial = Read(fileName);
        if (!partial || !keep(*partial)) {
            Remove(fileName);
        }
    }
}

}  // namespace updatedeck
