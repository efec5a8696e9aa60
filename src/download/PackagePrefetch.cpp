#include "PackagePrefetch.h"

#include <unistd.h>

#include <system_error>

#include "net/PartialPackageFile.h"

namespace updatedeck {

// Stands between the fetcher and the transport: ends the exchange once the prefetch is stopped,
// and leaves alone an answer that would write over the package being installed.
class PackagePrefetch::Guard : public HttpTransport, private FileReplyReceiver {
  public:
    explicit Guard(PackagePrefetch& owner) : owner_(owner) {}

    FormReply SendFormRequest(const FormRequest& request) override {
        return owner_.transport_.SendFormRequest(request);
    }
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) override {
        if (owner_.stop_) {
            return {FormOutcome::TransportError, 0, {}, "stopped"};
        }
        inner_ = &receiver;
        return owner_.transport_.SendFileRequest(request, *this);
    }

  private:
    bool OnHead(const FileReplyHead& head) override {
        // A 206 continues the part the fetcher found, under that part's name.
        const std::string fileName = head.status == 206
                                         ? owner_.partial_.fileName
                                         : ParsePackageFileName(head.contentDisposition)
                                               .value_or(PackageFileName{})
                                               .fileName;
        return !owner_.stop_ && fileName != owner_.busy_.fileName && inner_->OnHead(head);
    }
    bool OnBodyPiece(std::string_view piece) override {
        return !owner_.stop_ && inner_->OnBodyPiece(piece);
    }
    bool KeepGoing() override { return !owner_.stop_ && inner_->KeepGoing(); }

    PackagePrefetch& owner_;
    FileReplyReceiver* inner_ = nullptr;
};

PackagePrefetch::PackagePrefetch(HttpTransport& transport, std::string downloadFolder,
                                 PackageRequestFields fields, PartialPackage partial, Busy busy)
    : transport_(transport),
      folder_(std::move(downloadFolder)),
      fields_(std::move(fields)),
      partial_(std::move(partial)),
      busy_(std::move(busy)),
      started_(std::chrono::steady_clock::now()) {
    try {
        result_ = std::async(std::launch::async, [this] { return Fetch(); });
    } catch (const std::system_error&) {
        // No thread to spare: the row is fetched when its turn comes, as without a prefetch.
    }
}

PackagePrefetch::~PackagePrefetch() {
    Drop();
}

FetchedPackage PackagePrefetch::Fetch() {
    Guard guard(*this);
    // A package that fits only where the install still has to write is left for its own turn,
    // when that room is free again.
    const std::uint64_t reserve = busy_.bytesToWrite;
    const FreeSpaceFn roomLeft = [reserve](const std::string& folder) {
        const std::optional<std::uint64_t> free = FolderFreeBytes(folder);
        return free ? std::optional<std::uint64_t>(*free > reserve ? *free - reserve : 0) : free;
    };
    PackageFetcher fetcher(
        guard, folder_,
        [this](std::uint64_t received, std::uint64_t total) {
            received_ = received;
            total_ = total;
        },
        roomLeft);
    return fetcher.Fetch(fields_, partial_);
}

PackagePrefetch::Progress PackagePrefetch::progress() const {
    return {received_, total_};
}

bool PackagePrefetch::WaitFor(std::chrono::milliseconds wait) const {
    return !result_.valid() || result_.wait_for(wait) == std::future_status::ready;
}

FetchedPackage PackagePrefetch::Take(PartialPackage& partial) {
    if (!result_.valid()) {
        FetchedPackage none;
        none.failure = "not fetched ahead";
        return none;
    }
    FetchedPackage fetched = result_.get();
    partial = partial_;
    return fetched;
}

void PackagePrefetch::Drop() {
    if (!result_.valid()) {
        return;
    }
    stop_ = true;
    const FetchedPackage fetched = result_.get();
    if (fetched.ok) {
        unlink(fetched.path.c_str());
    }
    if (!partial_.fileName.empty()) {
        PartialPackageFile(folder_).Remove(partial_.fileName);
    }
}

}  // namespace updatedeck
