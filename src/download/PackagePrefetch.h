#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>

#include "net/HttpTransport.h"
#include "net/PackageFetcher.h"

namespace updatedeck {

// The download of the next row's package on a thread of its own while the current row installs:
// one package ahead, never more. It reports nothing to the user itself; the run reads its
// progress once the row is the current one. Stopping it is prompt: the transfer ends at the
// next piece of the body, or within a second while the server sends nothing, and its files go.
class PackagePrefetch {
  public:
    struct Progress {
        std::uint64_t received = 0;
        std::uint64_t total = 0;
    };

    // What the package being installed meanwhile holds on to: its file name (an answer bearing
    // the same name is left alone, since it would write over that package) and the bytes its
    // install is still to write into the download folder (room the prefetch leaves free).
    struct Busy {
        std::string fileName;
        std::uint64_t bytesToWrite = 0;
    };

    PackagePrefetch(HttpTransport& transport, std::string downloadFolder,
                    PackageRequestFields fields, PartialPackage partial, Busy busy);
    ~PackagePrefetch();
    PackagePrefetch(const PackagePrefetch&) = delete;
    PackagePrefetch& operator=(const PackagePrefetch&) = delete;

    const std::string& versionDetailId() const { return fields_.versionDetailId; }
    std::chrono::steady_clock::time_point started() const { return started_; }
    Progress progress() const;

    // True once the download has ended, waiting at most `wait` for it.
    bool WaitFor(std::chrono::milliseconds wait) const;

    // The download's end, and what a later try can continue from. Waits for it.
    FetchedPackage Take(PartialPackage& partial);

    // Ends the download and removes what it wrote, whole or in part.
    void Drop();

  private:
    class Guard;
    FetchedPackage Fetch();

    HttpTransport& transport_;
    std::string folder_;
    PackageRequestFields fields_;
    PartialPackage partial_;
    Busy busy_;
    std::chrono::steady_clock::time_point started_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::uint64_t> total_{0};
    std::future<FetchedPackage> result_;
};

}  // namespace updatedeck
