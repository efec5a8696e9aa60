/*
 * Unpacks a zip package into a fresh temporary folder inside the target and moves the result into
 * place only once every member has been read and checked, so that a damaged package leaves the
 * target's own files alone. UnpackToTemporary makes the folder and runs an Unpacker on it, which
 * takes each member through UnpackEntry, WriteFile and CopyData; ExtractPackage adds the move. The
 * first failure ends the unpacking: its text travels up through `error`, and the flags for a full
 * disk, a vanished medium or a refused package are read from the Unpacker afterwards.
 * DeleteUnpackLeftovers removes temporary folders that stayed behind.
 */
#include "PackageArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "BlockWriter.h"
#include "Crc32.h"
#include "DirHandle.h"
#include "FileHelpers.h"
#include "MemberPath.h"
#include "MoveTree.h"
#include "UnpackFolder.h"
#include "Utf8ThreadLocale.h"

namespace updatedeck {
namespace {

// libarchive leaves the error text unset for some failures of a damaged archive.
std::string ArchiveError(archive* handle) {
    const char* text = archive_error_string(handle);
    return text != nullptr ? text : "unknown archive error";
}

constexpr std::size_t kReadBlockBytes = 1024 * 1024;

// Null means the member may be unpacked. Hard links are asked about first because they are told by
// their link target, not by their type: one can carry the type of a regular file and would pass
// the switch.
const char* RefusedKind(archive_entry* entry) {
    if (archive_entry_hardlink(entry) != nullptr) {
        return "a hard link";
    }
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
        case AE_IFDIR:
            return nullptr;
        case AE_IFLNK:
            return "a symbolic link";
        case AE_IFCHR:
        case AE_IFBLK:
            return "a device";
        case AE_IFIFO:
            return "a pipe";
        default:
            return "a special entry";
    }
}

// archive_read_free also closes an archive still open, so an early return needs no clean-up of its
// own.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
// Closes a member's file, once; the close of a file on a card can be where a write fails.
class OutputFile {
  public:
    explicit OutputFile(int fd) : fd_(fd) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Close(); }
    int fd() const { return fd_; }
    // The descriptor is given up before the close, so the destructor's second call does nothing
    // and cannot close a number that another open has been given since. A failed close is reported
    // once and not tried again.
    bool Close() { return fd_ < 0 || close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

// Software compresses by a few times, text by tens; a member expanding far beyond that is built
// to fill the disk. The first bytes of a member go unmeasured: the reader's blocks make small
// members' ratios meaningless.
constexpr std::uint64_t kMaxExpansion = 250;
constexpr std::uint64_t kRatioFreeBytes = 1024 * 1024;

// One package going into one folder. Files and the flags have their meaning after Run; when Run
// fails, Files would hold just the members finished before the failure.
class Unpacker {
  public:
    Unpacker(const std::string& package, DirHandle temp, const std::string& codePage,
             const UnpackProgress& progress)
        : package_(package), folder_(std::move(temp)), codePage_(codePage), progress_(progress) {}

    bool Run(std::string& error);
    std::vector<PackedFile> Files() const;
    bool NoSpace() const { return noSpace_; }
    bool MediumGone() const { return mediumGone_; }
    bool Refused() const { return refused_; }

  private:
    bool Open(std::string& error);
    bool UnpackEntry(archive_entry* entry, std::string& error);
    bool WriteFile(const std::string& path, std::uint64_t declared, std::string& error);
    bool CopyData(const std::string& path, std::uint64_t declared, std::string& error);
    std::string WriteError(const std::string& path, int error);
    void Report();

    // This, the code page and the progress callback are references: the caller's objects must
    // outlive the Unpacker.
    const std::string& package_;
    UnpackFolder folder_;
    BlockWriter writer_;
    const std::string& codePage_;
    const UnpackProgress& progress_;
    std::unique_ptr<archive, ArchiveCloser> reader_;
    std::uint64_t packageSize_ = 0;
    // Keyed by path, so a name that occurs twice in the package leaves one record, that of the
    // later member, and Files lists the members sorted by path.
    std::map<std::string, PackedFile> files_;
    bool noSpace_ = false;
    bool mediumGone_ = false;
    bool refused_ = false;
};

// Callers hand over errno at once, before another call can change it. The flags are only ever set
// here, never cleared, so they still tell the cause after Run has returned.
std::string Unpacker::WriteError(const std::string& path, int error) {
    noSpace_ = noSpace_ || IsNoSpaceError(error);
    mediumGone_ = mediumGone_ || IsMediumGoneError(error);
    return path + ": " + std::strerror(error);
}

bool Unpacker::Open(std::string& error) {
    struct stat info;
    if (stat(package_.c_str(), &info) != 0) {
        error = package_ + ": " + std::strerror(errno);
        return false;
    }
    // The total that Report sets against the bytes read so far.
    packageSize_ = static_cast<std::uint64_t>(info.st_size);
    reader_.reset(archive_read_new());
    if (!reader_) {
        error = "out of memory";
        return false;
    }
    // Only the reader that starts from the central directory: a package cut short anywhere has
    // lost its directory and is refused, instead of being read as far as its members go.
    archive_read_support_format_zip_seekable(reader_.get());
    const std::string charset = "hdrcharset=" + codePage_;
    // The option is addressed to the zip reader, so that format has to be registered first, and it
    // must be set before the first header is read. Warnings and errors are both below ARCHIVE_OK,
    // hence the comparison.
    if (archive_read_set_format_option(reader_.get(), "zip", "hdrcharset", codePage_.c_str()) <
        ARCHIVE_OK) {
        error = "unknown code page for member names: " + charset;
        return false;
    }
    if (archive_read_open_filename(reader_.get(), package_.c_str(), kReadBlockBytes) !=
        ARCHIVE_OK) {
        error = package_ + ": " + ArchiveError(reader_.get());
        return false;
    }
    return true;
}

bool Unpacker::Run(std::string& error) {
    if (!Open(error)) {
        return false;
    }
    for (;;) {
        archive_entry* entry = nullptr;
        // The entry belongs to the reader and is filled anew by the next call: nothing may keep a
        // pointer into it beyond this turn of the loop.
        const int status = archive_read_next_header(reader_.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // A warning here is a name that cannot be decoded; it would land under a wrong name.
        if (status != ARCHIVE_OK) {
            error = std::string("damaged package: ") + ArchiveError(reader_.get());
            return false;
        }
        if (!UnpackEntry(entry, error)) {
            return false;
        }
        Report();
    }
    // Reports once more after the last header, so that even a package without members gives one
    // report.
    Report();
    return true;
}

bool Unpacker::UnpackEntry(archive_entry* entry, std::string& error) {
    const char* rawName = archive_entry_pathname(entry);
    // libarchive gives null for a name it cannot supply, and a std::string must not be built from
    // null.
    const std::string name = rawName != nullptr ? rawName : "";
    // The name is checked before anything else about the member, since each later step creates
    // something at this path.
    const std::optional<std::string> path = SafeRelativePath(name);
    if (!path) {
        error = "member \"" + name + "\" points outside the package's folder";
        refused_ = true;
        return false;
    }
    if (const char* kind = RefusedKind(entry)) {
        error = "member \"" + name + "\" is " + kind;
        refused_ = true;
        return false;
    }
    if (archive_entry_filetype(entry) == AE_IFDIR) {
        if (!folder_.MakeFolder(*path)) {
            error = WriteError(*path, errno);
            return false;
        }
        return true;
    }
    // The size the central directory declares is what space was reckoned for; nothing more may
    // be written for the member, whatever its data holds.
    if (!archive_entry_size_is_set(entry)) {
        error = "member \"" + name + "\" declares no size";
        refused_ = true;
        return false;
    }
    // A negative size becomes 0. Cast as it is, -1 would turn into the largest 64-bit number and
    // lift the limit that CopyData enforces.
    const auto declared =
        static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
    return WriteFile(*path, declared, error);
}

// No flush here: the card install flushes the whole file system once for all its files.
bool Unpacker::WriteFile(const std::string& path, std::uint64_t declared, std::string& error) {
    OutputFile out(folder_.CreateFile(path));
    if (out.fd() < 0) {
        error = WriteError(path, errno);
        return false;
    }
    writer_.Start(out.fd());
    // On failure the destructor closes the file; the part already written goes when
    // UnpackToTemporary deletes the folder.
    if (!CopyData(path, declared, error)) {
        return false;
    }
    // The writer works on this descriptor, so it finishes before the close. If Finish fails, the
    // close is skipped for now and errno is still the one Finish left.
    if (!writer_.Finish() || !out.Close()) {
        error = WriteError(path, errno);
        return false;
    }
    return true;
}

// Copies the current member block by block, with each check made before the block is written.
// file.size counts the bytes accepted so far and never exceeds `declared`.
bool Unpacker::CopyData(const std::string& path, std::uint64_t declared, std::string& error) {
    PackedFile file{path, 0, 0};
    // The count runs over the whole package, so the member's own packed size is the difference
    // from here; without it, earlier members would make the ratio look harmless.
    const la_int64_t readAtStart = archive_filter_bytes(reader_.get(), -1);
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader_.get(), &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // A warning while reading data is a checksum that does not match.
        if (status != ARCHIVE_OK) {
            error = "damaged package: " + path + ": " + ArchiveError(reader_.get());
            return false;
        }
        // The reader may hand over an empty block: nothing to write or to sum.
        if (size == 0) {
            continue;
        }
        // Zip data is one run of bytes: a block anywhere else is damage, not a hole to leave.
        if (static_cast<std::uint64_t>(offset) != file.size) {
            error = "damaged package: " + path + " has its data out of order";
            return false;
        }
        // Compared with what is left, not by adding up, so that nothing can overflow: with 100
        // declared and 60 written, a block of 50 exceeds the remaining 40. The subtraction cannot
        // wrap because file.size stays within `declared`.
        if (size > declared - file.size) {
            error = "damaged package: " + path + " holds more than the " +
                    std::to_string(declared) + " bytes it declares";
            return false;
        }
        const auto packed =
            static_cast<std::uint64_t>(archive_filter_bytes(reader_.get(), -1) - readAtStart);
        // With 10,000 packed bytes read the limit is 2,500,000, so a member reaching 3,000,000 is
        // refused; one that stays within 1,048,576 bytes is not measured. Counting at least one
        // packed byte keeps the limit above zero when the reader has taken nothing new from the
        // package.
        if (file.size + size > kRatioFreeBytes &&
            file.size + size > kMaxExpansion * std::max<std::uint64_t>(packed, 1)) {
            error = "damaged package: " + path + " expands more than " +
                    std::to_string(kMaxExpansion) + " times its packed size";
            refused_ = true;
            return false;
        }
        if (!writer_.Add(static_cast<const char*>(block), size)) {
            error = WriteError(path, errno);
            return false;
        }
        // Each call continues from the sum of the blocks before, so they must be summed in the
        // order they are written.
        file.crc = Crc32(file.crc, block, size);
        file.size += size;
        Report();
    }
    // Reached only at the end of the data: a member that failed halfway is never listed.
    files_[path] = file;
    return true;
}

// Progress is measured in bytes of the package read, not in bytes unpacked, so that it can be set
// against the package's size. An empty callback is allowed.
void Unpacker::Report() {
    if (progress_) {
        const la_int64_t done = archive_filter_bytes(reader_.get(), -1);
        progress_(static_cast<std::uint64_t>(std::max<la_int64_t>(done, 0)), packageSize_);
    }
}

std::vector<PackedFile> Unpacker::Files() const {
    std::vector<PackedFile> files;
    for (const auto& [path, file] : files_) {
        files.push_back(file);
    }
    return files;
}

constexpr std::string_view kUnpackPrefix = ".unpack-";
// ".unpack-" has 8 characters and mkdtemp fills in 6 more, so a temporary folder's name has 14. A
// change to the pattern in MakeTemporaryFolder must be made here too, or leftovers are no longer
// recognised.
constexpr std::size_t kUnpackNameSize = kUnpackPrefix.size() + 6;

// The folder lies inside the target so that the later move stays on one file system and can be
// done by renames. mkdtemp writes the final name into `pattern` itself; empty text means failure.
std::string MakeTemporaryFolder(const std::string& target, std::string& error) {
    std::string pattern = target + "/" + std::string(kUnpackPrefix) + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = target + ": " + std::strerror(errno);
        return {};
    }
    return pattern;
}

}  // namespace

// Must not run while another unpacking into the same target is under way, as its folder looks just
// like a leftover.
FileOpResult DeleteUnpackLeftovers(const std::string& target) {
    FileOpResult result;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        // ".unpack-a1B2c3" goes, ".unpack-old" stays for its length. The question about links is
        // needed because is_directory follows them and would say yes to a link that leads to a
        // folder.
        if (name.size() == kUnpackNameSize && name.starts_with(kUnpackPrefix) &&
            entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            const FileOpResult deleted = DeleteTree(entry.path().string());
            result.failures.insert(result.failures.end(), deleted.failures.begin(),
                                   deleted.failures.end());
        }
    }
    return result;
}

// On success `temp` names the folder, and the caller has to move or delete it; on failure the
// folder is deleted and `temp` is empty.
UnpackResult UnpackToTemporary(const std::string& package, const std::string& target,
                               const std::string& codePage, std::string& temp,
                               const UnpackProgress& progress) {
    UnpackResult result;
    // libarchive converts member names to the thread's locale when they are asked for, so this has
    // to live until Run is done.
    const Utf8ThreadLocale utf8;
    temp = MakeTemporaryFolder(target, result.error);
    if (temp.empty()) {
        result.noSpace = IsNoSpaceError(errno);  // a full card has no room for the folder
        result.mediumGone = IsMediumGoneError(errno);
        return result;
    }
    DirHandle folder = DirHandle::Open(temp, false);
    if (!folder.ok()) {
        result.error = temp + ": " + folder.error();
        result.mediumGone = IsMediumGoneError(errno);
    } else {
        Unpacker unpacker(package, std::move(folder), codePage, progress);
        if (unpacker.Run(result.error)) {
            result.files = unpacker.Files();
            result.ok = true;
        }
        // Read on success and failure alike, while the unpacker still exists; it is gone, with its
        // hold on the folder, before DeleteTree below.
        result.noSpace = unpacker.NoSpace();
        result.mediumGone = unpacker.MediumGone();
        result.refused = unpacker.Refused();
    }
    if (!result.ok) {
        DeleteTree(temp);
        temp.clear();
    }
    return result;
}

UnpackResult ExtractPackage(const std::string& package, const std::string& target,
                            const std::string& codePage, const UnpackProgress& progress) {
    std::string temp;
    UnpackResult result = UnpackToTemporary(package, target, codePage, temp, progress);
    if (!result.ok) {
        return result;
    }
    FileOpResult moved;
    const DirHandle from = DirHandle::Open(temp, false);
    const DirHandle to = DirHandle::Open(target);
    if (!from.ok() || !to.ok()) {
        moved.Fail(target, from.ok() ? to.error() : from.error());
    } else {
        MoveInto(from, to, target, moved);
    }
    // Unpacking had succeeded, so `ok` has to be taken back. Only the first failure is passed on,
    // and entries that did move stay in the target.
    if (!moved.ok()) {
        result.ok = false;
        result.error = moved.failures.front();
        result.noSpace = moved.noSpace;
        result.mediumGone = moved.mediumGone;
    }
    // Runs whether or not the move worked: it removes what the move left behind, including files
    // that could not be moved.
    DeleteTree(temp);
    return result;
}

}  // namespace updatedeck
