#include "download/PackagePrefetch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "net/CurlHttpTransport.h"
#include "support/LoopbackListener.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

// A server that takes the request and never answers holds the transfer for as long as the
// transport's crawl limit allows; a run that stops must not wait for that. The limit here is
// far beyond the suite's time-out, so a stop that is not prompt hangs the test.
TEST(PackagePrefetchTest, StoppingEndsATransferTheServerHolds) {
    testing::LoopbackListener listener;
    ASSERT_TRUE(listener.listening()) << listener.error();
    HttpOptions options;
    options.lowSpeedSeconds = 24 * 3600;
    CurlHttpTransport transport(options);
    testing::TempDir dir;
    const PackageRequestFields fields{
        "http://127.0.0.1:" + std::to_string(listener.port()) + "/download", "77", "984500000001",
        "501", "tok"};
    PackagePrefetch prefetch(transport, dir.path(), fields, PartialPackage{}, {});
    const int client = listener.Accept(std::chrono::seconds(30));
    ASSERT_GE(client, 0) << "the prefetch never connected";
    prefetch.Drop();
    close(client);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace updatedeck
