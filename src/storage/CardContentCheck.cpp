#include "CardContentCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "CardIdentity.h"
#include "CardManifests.h"
#include "CardReadBack.h"
#include "CardRoot.h"

namespace updatedeck {
namespace {

enum class FileState { Whole, Damaged, Missing };

struct FileVerdict {
    FileState state = FileState::Whole;
    std::string reason;
};

FileVerdict Damaged(std::string reason) {
    return {FileState::Damaged, std::move(reason)};
}

const FileVerdict kMissing{FileState::Missing, {}};

std::vector<std::string_view> PathParts(std::string_view path) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) {
            return parts;
        }
        path.remove_prefix(slash + 1);
    }
}

// A path that stays below the card's root: relative, no empty, "." or ".." part.
bool StaysOnCard(const std::vector<std::string_view>& parts) {
    return std::none_of(parts.begin(), parts.end(), [](std::string_view part) {
        return part.empty() || part == "." || part == "..";
    });
}

// The file at `path` opened for reading, or why there is none to read. The folders on the way
// are entered one by one through handles, never through a link; the file is opened without
// following a link and without waiting on a FIFO, and read only when it is a regular file.
int OpenOnCard(const DirHandle& root, const std::string& path, FileVerdict& verdict) {
    const std::vector<std::string_view> parts = PathParts(path);
    if (!StaysOnCard(parts)) {
        verdict = Damaged("not a path below the card's root, not read");
        return -1;
    }
    DirHandle folder;
    const DirHandle* at = &root;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::optional<std::string> name = CardRoot::FindNoCase(*at, parts[i]);
        if (!name) {
            verdict = kMissing;
            return -1;
        }
        DirHandle child = at->OpenChild(*name);
        if (!child.ok()) {
            verdict = Damaged(*name + " is not a folder to enter (" + child.error() + ")");
            return -1;
        }
        folder = std::move(child);
        at = &folder;
    }
    const std::optional<std::string> name = CardRoot::FindNoCase(*at, parts.back());
    // Opening alone can act on a device (a tape rewinds, a modem hangs up): the entry's type is
    // looked at first, and what is opened is checked again to be the same kind.
    struct stat entry;
    if (name && fstatat(at->fd(), name->c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(entry.st_mode)) {
        verdict = S_ISLNK(entry.st_mode) ? Damaged("a symbolic link, not followed")
                                         : Damaged("not a regular file, not read");
        return -1;
    }
    const int fd = name ? openat(at->fd(), name->c_str(),
                                 O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)
                        : -1;
    if (fd < 0) {
        verdict = !name || errno == ENOENT ? kMissing
                  : errno == ELOOP         ? Damaged("a symbolic link, not followed")
                                           : Damaged(std::strerror(errno));
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        verdict = Damaged("not a regular file, not read");
        return -1;
    }
    return fd;
}

std::string OtherSize(std::uint64_t size, std::uint64_t expected) {
    return "holds " + std::to_string(size) + " bytes instead of " + std::to_string(expected);
}

// Another size is damage without reading a byte, so a huge file is never read.
FileVerdict CompareOpenFile(int fd, const PackedFile& file,
                            const std::function<void(std::uint64_t)>& progress) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return Damaged(std::strerror(errno));
    }
    if (static_cast<std::uint64_t>(info.st_size) != file.size) {
        return Damaged(OtherSize(static_cast<std::uint64_t>(info.st_size), file.size));
    }
    const MediumSum sum = SumFromMedium(fd, progress);
    if (!sum.ok) {
        return Damaged(std::strerror(sum.error));
    }
    if (sum.size != file.size) {
        return Damaged(OtherSize(sum.size, file.size));
    }
    if (sum.crc != file.crc) {
        return Damaged("holds other bytes than the package");
    }
    return {};
}

// Reads one file back and compares it. `progress` receives the bytes read; a file not read in
// full counts as read, so the total is reached at the end.
FileVerdict CheckFile(const DirHandle& root, const PackedFile& file,
                      const std::function<void(std::uint64_t)>& progress) {
    FileVerdict verdict;
    std::uint64_t read = 0;
    const int fd = OpenOnCard(root, file.path, verdict);
    if (fd >= 0) {
        verdict = CompareOpenFile(fd, file, [&](std::uint64_t bytes) {
            read += bytes;
            progress(bytes);
        });
        close(fd);
    }
    if (read < file.size) {
        progress(file.size - read);
    }
    return verdict;
}

PackageOnCard CheckPackage(const DirHandle& root, const InstallRecord& manifest,
                           const std::function<void(std::uint64_t)>& progress) {
    PackageOnCard package;
    package.name = manifest.name;
    package.package = manifest.package;
    package.version = manifest.to;
    package.lanId = manifest.lanId;
    package.time = manifest.time;
    package.files = manifest.files.size();
    for (const PackedFile& file : manifest.files) {
        package.bytes += file.size;
        const FileVerdict verdict = CheckFile(root, file, progress);
        if (verdict.state == FileState::Damaged) {
            package.damaged.push_back({file.path, verdict.reason});
        } else if (verdict.state == FileState::Missing) {
            package.missing.push_back({file.path, {}});
        }
    }
    return package;
}

// The card is still mounted where it was when the check began: a pulled card leaves the mount
// point to the folder beneath, another file system.
bool StillMounted(const std::string& cardDrive, const DirHandle& root) {
    struct stat there;
    struct stat opened;
    return stat(cardDrive.c_str(), &there) == 0 && fstat(root.fd(), &opened) == 0 &&
           there.st_dev == opened.st_dev && there.st_ino == opened.st_ino;
}

}  // namespace

bool CardContentReport::Whole() const {
    return ok && !packages.empty() &&
           std::all_of(packages.begin(), packages.end(),
                       [](const PackageOnCard& package) { return package.Whole(); });
}

CardContentReport CheckCardContent(const std::string& cardDrive, const InstallHistory& history,
                                   const CardContentProgress& progress) {
    CardContentReport report;
    const CardIdentityReading identity = ReadCardIdentityChecked(cardDrive);
    const CardRoot card(cardDrive);
    if (!identity.check.ok || !card.check().ok) {
        report.error = (identity.check.ok ? card.check() : identity.check).Describe();
        return report;
    }
    report.card = {InstallTarget::Kind::Card, identity.identity.serialNo, MountPointKey(cardDrive)};
    const InstallHistoryReading reading = history.Read();
    if (!reading.ok) {
        report.error = reading.error;
        return report;
    }
    const std::vector<InstallRecord> manifests = NewestCardManifests(reading.records, report.card);
    std::uint64_t total = 0;
    for (const InstallRecord& manifest : manifests) {
        for (const PackedFile& file : manifest.files) {
            total += file.size;
        }
    }
    std::uint64_t done = 0;
    const auto advance = [&](std::uint64_t bytes) {
        // A file that grows while it is read must not take the count past the total.
        done = std::min(done + bytes, total);
        if (progress) {
            progress(done, total);
        }
    };
    for (const InstallRecord& manifest : manifests) {
        report.packages.push_back(CheckPackage(card.handle(), manifest, advance));
    }
    report.ok = StillMounted(cardDrive, card.handle());
    if (!report.ok) {
        report.error = cardDrive + ": the card went away during the check";
    }
    return report;
}

}  // namespace updatedeck
