// The download service's replies as the package download takes them: the head (file name from
// Content-Disposition, lengths, ranges, validators) and the body, over two tries so that a try
// broken off is resumed by the next. Whatever the server says, the package is written inside
// the download folder and nowhere else, and a package reported complete has every byte counted.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "net/PackageFetcher.h"

namespace updatedeck::fuzz {
namespace {

namespace fs = std::filesystem;

// Answers each file request from the input: a status, the head's fields, a body, and whether
// the connection broke off after the body.
class ScriptedDownloads : public HttpTransport {
  public:
    explicit ScriptedDownloads(FuzzInput& input) : input_(input) {}

    FormReply SendFormRequest(const FormRequest&) override { return {}; }

    FormReply SendFileRequest(const FormRequest&, FileReplyReceiver& receiver) override {
        const std::uint8_t choice = input_.Choice();
        FileReplyHead head;
        head.status = (choice & 1) ? 206 : 200;
        head.contentDisposition = input_.Record();
        head.contentLength = input_.Record();
        head.contentRange = input_.Record();
        head.acceptRanges = input_.Record();
        head.etag = input_.Record();
        head.lastModified = input_.Record();
        const std::string_view body = input_.Record();
        if (!receiver.OnHead(head)) {
            return {FormOutcome::TransportError, head.status, {}, "refused"};
        }
        for (std::size_t at = 0; at < body.size(); at += FileReplyReceiver::kMaxPieceBytes) {
            if (!receiver.OnBodyPiece(body.substr(at, FileReplyReceiver::kMaxPieceBytes))) {
                return {FormOutcome::TransportError, head.status, {}, "write"};
            }
        }
        if (choice & 2) {
            return {FormOutcome::TransportError, head.status, {}, "connection reset"};
        }
        return {FormOutcome::Ok, head.status, {}, {}};
    }

  private:
    FuzzInput& input_;
};

std::vector<std::string> Listing(const fs::path& root, const fs::path& skip) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        names.push_back(it->path().lexically_relative(root).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void CheckDownload(FuzzInput& input) {
    const fs::path root = fs::path(ScratchFolder()) / "download";
    const fs::path folder = root / "Download";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(folder);
    fs::create_directories(root / "beside");
    const std::vector<std::string> outside = Listing(root, folder);

    ScriptedDownloads transport(input);
    PackageFetcher fetcher(transport, folder.string());
    const PackageRequestFields fields{"http://dl.test/get", "10001", "98765432100", "7", "t0k"};
    PartialPackage partial;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const FetchedPackage fetched = fetcher.Fetch(fields, partial);
        if (Listing(root, folder) != outside) {
            std::abort();  // a file beside the download folder
        }
        if (!fetched.ok) {
            continue;
        }
        const fs::path placed = fs::path(fetched.path).lexically_normal();
        if (placed.parent_path() != folder || !fs::is_regular_file(fs::symlink_status(placed)) ||
            fs::file_size(placed) != fetched.bytes) {
            std::abort();
        }
        break;
    }
}

}  // namespace
}  // namespace updatedeck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    updatedeck::fuzz::FuzzInput input(data, size);
    updatedeck::fuzz::CheckDownload(input);
    return 0;
}
