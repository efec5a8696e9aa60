#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "HttpTransport.h"
#include "PackageRequest.h"

namespace updatedeck {

// What is kept of a package between its tries, and between runs. A try that breaks off leaves
// the bytes it received in the download folder; when the server offered ranges and named the
// file's version, the next try asks only for the rest, on condition that the file is still the
// same one. The service signs each package for one scanner, so a part continues only a request
// for the same serial number and version detail id.
struct PartialPackage {
    std::string versionDetailId;  // the request it belongs to
    std::string fileName;
    std::string validator;  // the server's strong ETag, else its Last-Modified
    bool rangesOffered = false;
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    std::string serialNo;

    bool Resumable(const std::string& serial, const std::string& id) const {
        return serial == serialNo && id == versionDetailId && rangesOffered && !validator.empty() &&
               received > 0 && received < total;
    }
};

struct FetchedPackage {
    bool ok = false;
    std::string failure;  // for traces and the command line; the window shows its own text
    std::string path;     // the package file in the download folder, once complete
    PackageFileName name;
    std::uint64_t bytes = 0;
    // Another try would meet the same refusal (a name or length the reply cannot be used with,
    // a body past its length, no room for what it announces): the row is not tried again.
    bool recurs = false;
    bool noSpace = false;  // the download folder's file system cannot hold what was announced
};

// Free bytes of the file system holding `folder`; none when it cannot be told.
using FreeSpaceFn = std::function<std::optional<std::uint64_t>(const std::string& folder)>;
std::optional<std::uint64_t> FolderFreeBytes(const std::string& folder);

// Bytes of the package received so far (a resumed try starts at what the earlier ones left)
// and the package's whole length.
using DownloadProgressFn = std::function<void(std::uint64_t received, std::uint64_t total)>;

// One try at one package: the signed request, the body streamed into its file in the download
// folder (never held whole in memory), the length checked against the whole package. The file
// bears the package's name only once it is complete; until then its name ends in ".part", and a
// part that can be continued carries a note (PartialPackageFile) so that a later run continues
// it too.
class PackageFetcher : public FileReplyReceiver {
  public:
    PackageFetcher(HttpTransport& transport, std::string downloadFolder,
                   DownloadProgressFn progress = {}, FreeSpaceFn freeSpace = FolderFreeBytes);
    ~PackageFetcher() override;
    PackageFetcher(const PackageFetcher&) = delete;
    PackageFetcher& operator=(const PackageFetcher&) = delete;

    FetchedPackage Fetch(const PackageRequestFields& fields, PartialPackage& partial);

    bool OnHead(const FileReplyHead& head) override;
    bool OnBodyPiece(std::string_view piece) override;

  private:
    bool StartWhole(const FileReplyHead& head);
    bool ContinuePartial(const FileReplyHead& head);
    bool OpenFile(bool append);
    bool Flush();
    void CloseFile();
    bool Refuse(std::string why);
    bool RefuseForGood(std::string why);
    bool RoomFor(std::uint64_t bytes);
    std::string PartPath() const;
    void Start(const PackageRequestFields& fields, PartialPackage& partial);
    void Finish(const FormReply& reply, bool written, const PackageRequestFields& fields,
                PartialPackage& partial);

    HttpTransport& transport_;
    std::string folder_;
    DownloadProgressFn progress_;
    FreeSpaceFn freeSpace_;
    PartialPackage* partial_ = nullptr;
    FetchedPackage result_;
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace updatedeck
