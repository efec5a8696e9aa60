#include "PackageFetcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "NetTrace.h"
#include "PartialPackageFile.h"
#include "app/FileIo.h"

namespace updatedeck {
namespace {

// Pieces arrive a kilobyte at a time; the file is written in larger blocks, so a package costs
// a few system calls per megabyte, while memory stays this small.
constexpr std::size_t kWriteBlockBytes = 256 * 1024;

bool ParseDecimal(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "bytes FIRST-LAST/TOTAL"
bool ParseContentRange(std::string_view text, std::uint64_t& first, std::uint64_t& last,
                       std::uint64_t& total) {
    if (!text.starts_with("bytes ")) {
        return false;
    }
    text.remove_prefix(6);
    const std::size_t dash = text.find('-');
    const std::size_t slash = text.find('/');
    return dash != std::string_view::npos && slash != std::string_view::npos && dash < slash &&
           ParseDecimal(text.substr(0, dash), first) &&
           ParseDecimal(text.substr(dash + 1, slash - dash - 1), last) &&
           ParseDecimal(text.substr(slash + 1), total) && first <= last && last < total;
}

// A weak tag does not promise the same bytes, so it cannot join two halves of a file.
std::string Validator(const FileReplyHead& head) {
    if (!head.etag.empty() && !head.etag.starts_with("W/")) {
        return head.etag;
    }
    return head.lastModified;
}

}  // namespace

std::optional<std::uint64_t> FolderFreeBytes(const std::string& folder) {
    struct statvfs info;
    if (statvfs(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

PackageFetcher::PackageFetcher(HttpTransport& transport, std::string downloadFolder,
                               DownloadProgressFn progress, FreeSpaceFn freeSpace)
    : transport_(transport),
      folder_(std::move(downloadFolder)),
      progress_(std::move(progress)),
      freeSpace_(std::move(freeSpace)) {}

PackageFetcher::~PackageFetcher() {
    CloseFile();
}

FetchedPackage PackageFetcher::Fetch(const PackageRequestFields& fields, PartialPackage& partial) {
    result_ = FetchedPackage{};
    partial_ = &partial;
    Start(fields, partial);
    FormRequest request = BuildPackageRequest(fields);
    if (partial.Resumable(fields.serialNo, fields.versionDetailId)) {
        request.extraHeaderLines.push_back("Range: bytes=" + std::to_string(partial.received) +
                                           "-");
        request.extraHeaderLines.push_back("If-Range: " + partial.validator);
    }
    const FormReply reply = transport_.SendFileRequest(request, *this);
    const bool written = Flush();
    CloseFile();
    Finish(reply, written, fields, partial);
    partial_ = nullptr;
    return result_;
}

// What an earlier try of this run left, else what an earlier run left for the same request.
void PackageFetcher::Start(const PackageRequestFields& fields, PartialPackage& partial) {
    if (!partial.Resumable(fields.serialNo, fields.versionDetailId)) {
        partial = PartialPackageFile(folder_)
                      .Find(fields.serialNo, fields.versionDetailId)
                      .value_or(PartialPackage{});
    }
    partial.versionDetailId = fields.versionDetailId;
    partial.serialNo = fields.serialNo;
}

void PackageFetcher::Finish(const FormReply& reply, bool written,
                            const PackageRequestFields& fields, PartialPackage& partial) {
    result_.bytes = partial.received;
    if (reply.outcome != FormOutcome::Ok) {
        if (result_.failure.empty()) {
            result_.failure = std::string(FormOutcomeName(reply.outcome)) + " " +
                              std::to_string(reply.status) + " " + reply.errorText;
        }
    } else if (!written) {
        // the failure says why
    } else if (partial.received != partial.total) {
        result_.failure = "received " + std::to_string(partial.received) + " of " +
                          std::to_string(partial.total) + " bytes";
    } else if (rename(PartPath().c_str(), result_.path.c_str()) != 0) {
        result_.failure = result_.path + ": " + std::strerror(errno);
    } else {
        result_.ok = true;
        PartialPackageFile(folder_).Remove(partial.fileName);
        partial = PartialPackage{};
    }
    // Bytes no later try can continue from would only hold the folder's room.
    if (!result_.ok && !result_.path.empty() &&
        (result_.recurs || !partial.Resumable(fields.serialNo, fields.versionDetailId))) {
        PartialPackageFile(folder_).Remove(std::filesystem::path(result_.path).filename());
        partial = PartialPackage{};
    }
}

bool PackageFetcher::OnHead(const FileReplyHead& head) {
    return head.status == 206 ? ContinuePartial(head) : StartWhole(head);
}

bool PackageFetcher::StartWhole(const FileReplyHead& head) {
    const std::optional<PackageFileName> name = ParsePackageFileName(head.contentDisposition);
    if (!name) {
        return RefuseForGood("no usable file name in \"" + head.contentDisposition + "\"");
    }
    std::uint64_t length = 0;
    if (!ParseDecimal(head.contentLength, length)) {
        return RefuseForGood("no usable Content-Length \"" + head.contentLength + "\"");
    }
    const PartialPackageFile parts(folder_);
    // The server sends the whole file again: what was kept of it is of no more use.
    if (!partial_->fileName.empty() && partial_->fileName != name->fileName) {
        parts.Remove(partial_->fileName);
    }
    *partial_ = PartialPackage{partial_->versionDetailId,
                               name->fileName,
                               Validator(head),
                               head.acceptRanges == "bytes",
                               0,
                               length,
                               partial_->serialNo};
    result_.name = *name;
    result_.path = folder_ + "/" + partial_->fileName;
    if (!RoomFor(length)) {
        return false;
    }
    if (partial_->rangesOffered && !partial_->validator.empty()) {
        parts.Save(*partial_);
    } else {
        parts.Remove(partial_->fileName);
    }
    return OpenFile(false);
}

bool PackageFetcher::ContinuePartial(const FileReplyHead& head) {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t total = 0;
    result_.path = folder_ + "/" + partial_->fileName;
    if (!ParseContentRange(head.contentRange, first, last, total) || first != partial_->received ||
        total != partial_->total || last + 1 != total) {
        // The part cannot be joined to this answer; the next try starts over.
        partial_->received = 0;
        return Refuse("a range that does not continue the file: \"" + head.contentRange + "\"");
    }
    // The name came with the first part; the rest goes on into the same file.
    result_.name = ParsePackageFileName("=\"" + partial_->fileName + "\"").value_or(result_.name);
    return RoomFor(total - first) && OpenFile(true);
}

bool PackageFetcher::OpenFile(bool append) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC);
    fd_ = open(PartPath().c_str(), flags, 0644);
    if (fd_ < 0) {
        return Refuse(PartPath() + ": " + std::strerror(errno));
    }
    if (append) {
        struct stat info;
        if (fstat(fd_, &info) != 0 ||
            static_cast<std::uint64_t>(info.st_size) != partial_->received) {
            return Refuse(PartPath() + ": the partial file changed");
        }
    }
    buffer_.reserve(kWriteBlockBytes);
    if (progress_) {
        progress_(partial_->received, partial_->total);
    }
    return true;
}

bool PackageFetcher::OnBodyPiece(std::string_view piece) {
    // A chunked body is not held to its Content-Length by the network library.
    if (piece.size() > partial_->total - partial_->received) {
        return RefuseForGood("the body runs past its announced length of " +
                             std::to_string(partial_->total) + " bytes");
    }
    buffer_.append(piece);
    partial_->received += piece.size();
    if (buffer_.size() >= kWriteBlockBytes && !Flush()) {
        return false;
    }
    if (progress_) {
        progress_(partial_->received, partial_->total);
    }
    return true;
}

bool PackageFetcher::Flush() {
    if (fd_ < 0 || buffer_.empty()) {
        return true;
    }
    if (!WriteAll(fd_, buffer_)) {
        const std::string why = PartPath() + ": " + std::strerror(errno);
        // What did not reach the file cannot be resumed from.
        partial_->received -= buffer_.size();
        buffer_.clear();
        return Refuse(why);
    }
    buffer_.clear();
    return true;
}

// A package grows under this name and takes its own name only once complete, so that a run
// ended at any moment never leaves a partial package under a package's name.
std::string PackageFetcher::PartPath() const {
    return PartialPackageFile(folder_).PartPath(std::filesystem::path(result_.path).filename());
}

void PackageFetcher::CloseFile() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

bool PackageFetcher::RefuseForGood(std::string why) {
    result_.recurs = true;
    return Refuse(std::move(why));
}

// Checked before anything is written, so that a package too large for the folder neither fills
// it nor leaves it full.
bool PackageFetcher::RoomFor(std::uint64_t bytes) {
    const std::optional<std::uint64_t> free = freeSpace_ ? freeSpace_(folder_) : std::nullopt;
    if (!free || bytes <= *free) {
        return true;
    }
    result_.noSpace = true;
    return RefuseForGood(folder_ + ": " + std::to_string(bytes) + " bytes announced, " +
                         std::to_string(*free) + " free");
}

bool PackageFetcher::Refuse(std::string why) {
    if (result_.failure.empty()) {
        result_.failure = std::move(why);
    }
    if (NetTraceEnabled()) {
        NetTraceLine(":", "package refused: " + result_.failure);
    }
    return false;
}

}  // namespace updatedeck
