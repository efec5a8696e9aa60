/*
 * Runs the program's package fetcher and unpacker against the simulator's download service over
 * real HTTP. Each fetch goes from the fixture through a transport that can alter the request and
 * records it, then through libcurl to the simulator. The tests look at the package name and
 * unpacked files, at refused requests, and at a second try after a fault. The partial download
 * kept in the fixture links one try to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "net/CurlHttpTransport.h"
#include "net/PackageFetcher.h"
#include "storage/PackageArchive.h"
#include "support/SimulatorStart.h"
#include "support/TempDir.h"

namespace updatedeck::sim {
namespace {

using testing::TempDir;

// Sends through libcurl after letting a test change the request on its way.
class TamperingTransport : public HttpTransport {
  public:
    // Does nothing by default, so tests that set no change send the request as the fetcher built
    // it.
    std::function<void(FormRequest&)> tamper = [](FormRequest&) {};
    FormReply SendFormRequest(const FormRequest& request) override {
        return curl_.SendFormRequest(request);
    }
    // The request is const, so a copy is changed. The copy is recorded after the change and before
    // sending, so `sent` holds what went out even when the transfer fails.
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) override {
        FormRequest changed = request;
        tamper(changed);
        sent.push_back(changed);
        return curl_.SendFileRequest(changed, receiver);
    }
    std::vector<FormRequest> sent;

  private:
    CurlHttpTransport curl_;
};

// Members are destroyed in reverse order, so the simulator goes before the data folder it was
// given.
class DownloadService : public ::testing::Test {
  protected:
    void SetUp() override {
        SimOptions options;
        options.dataDir = data.path();
        ASSERT_TRUE(testing::StartSimulatorOnFreePorts(simulator, options));
        std::filesystem::create_directories(work.file("DownLoadSoft"));
    }
    // Signs in nobody: user ID and token are taken straight from the simulator's demo account, so
    // the unaltered request matches what the service knows.
    PackageRequestFields Fields(const std::string& versionDetailId) const {
        const auto demo = simulator->State().accounts.Find(SimAccounts::kDemoName);
        return {simulator->State().downloadBase + "/download/diagsoft", demo->userId,
                "968390000101", versionDetailId, demo->token};
    }
    // The fetcher is new on each call; only `partial` carries over, and with it the chance to
    // resume.
    FetchedPackage Fetch(const std::string& versionDetailId) {
        PackageFetcher fetcher(transport, work.file("DownLoadSoft"));
        return fetcher.Fetch(Fields(versionDetailId), partial);
    }
    UnpackResult Unpack(const FetchedPackage& package) {
        return ExtractPackage(package.path, work.file("DownLoadSoft"), "UTF-8");
    }

    TempDir data;
    TempDir work;
    std::unique_ptr<ServicesSimulator> simulator;
    TamperingTransport transport;
    PartialPackage partial;
};

// One file name yields both parts: "BENZ_V11_20.zip" gives package "BENZ" and version "V11.20",
// the underscore in the version read as a dot.
TEST_F(DownloadService, ServesRealPackagesNamedInContentDisposition) {
    const FetchedPackage benz = Fetch("1102");
    ASSERT_TRUE(benz.ok) << benz.failure;
    EXPECT_EQ(benz.name.fileName, "BENZ_V11_20.zip");
    EXPECT_EQ(benz.name.packageName, "BENZ");
    EXPECT_EQ(benz.name.version.value_or(""), "V11.20");
    ASSERT_TRUE(Unpack(benz).ok);
    EXPECT_TRUE(work.exists("DownLoadSoft/TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN"));

    // Unpacking this one package must leave SCANNER.BIN in two folders.
    const FetchedPackage publicPackage = Fetch("101");
    ASSERT_TRUE(publicPackage.ok) << publicPackage.failure;
    ASSERT_TRUE(Unpack(publicPackage).ok);
    EXPECT_TRUE(work.exists("DownLoadSoft/HB2/FIRMWARE/SCANNER.BIN"));
    EXPECT_TRUE(work.exists("DownLoadSoft/UpradePackage/SCANNER.BIN"));
}

TEST_F(DownloadService, ChecksTheRequestAsTheMakersServiceDoes) {
    struct Case {
        const char* what;
        std::function<void(FormRequest&)> tamper;
        const char* versionDetailId;
        const char* failure;
    };
    const Case cases[] = {
        {"signature made with another token",
         [](FormRequest& r) { r.extraHeaderLines[0] = "sign: 0123456789abcdef0123456789abcdef"; },
         "1102", "HttpStatus 403"},
        {"cc header naming another account",
         [](FormRequest& r) { r.extraHeaderLines[1] = "cc: 10002"; }, "1102", "HttpStatus 403"},
        {"serial number of another owner",
         [](FormRequest& r) { r.fields[1].value = "968390000199"; }, "1102", "HttpStatus 403"},
        {"form without fields", [](FormRequest& r) { r.fields.clear(); }, "1102", "HttpStatus 403"},
        {"unknown version", [](FormRequest&) {}, "999999", "HttpStatus 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport.tamper = c.tamper;
        const FetchedPackage got = Fetch(c.versionDetailId);
        EXPECT_FALSE(got.ok);
        // rfind with position 0 matches at the start only, so the failure may carry more text
        // after the status.
        EXPECT_EQ(got.failure.rfind(c.failure, 0), 0u) << got.failure;
    }
}

// With times=1 the fault hits one request. For "download:short,times=1" the first fetch fails, the
// second asks for the rest, and the joined package must unpack. After drop=0 or status 500 there
// is nothing to continue from, so the second try asks for the whole file.
TEST_F(DownloadService, FaultsOnRequestAndTheTryAfterThem) {
    struct Case {
        const char* fault;
        bool resumed;  // the second try asks for the rest only
        bool unpacks;
    };
    const Case cases[] = {
        {"download:short,times=1", true, true},
        {"download:drop,times=1", true, true},
        {"download:status=500,times=1", false, true},
        {"download:slow=1,short,times=1", true, true},
        {"download:damaged,times=2", false, false},
        {"download:drop=0,times=1", false, true},
        {"download:drop=1000,times=1", true, true},
        {"download:drop=99999999,times=1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::string service;
        Fault fault;
        std::string error;
        ASSERT_TRUE(ParseFaultSwitch(c.fault, service, fault, error)) << error;
        simulator->State().faults.Set(service, fault);
        // Without this reset a case could resume from the package of the case before it, or count
        // that case's requests.
        transport.sent.clear();
        partial = PartialPackage{};
        const FetchedPackage first = Fetch("1102");
        // A first try that succeeds is used as it is, and the last recorded request is then its
        // own.
        const FetchedPackage second = first.ok ? first : Fetch("1102");
        ASSERT_TRUE(second.ok) << second.failure;
        // A plain request has two extra header lines, sign and cc; a resumed one has two more.
        EXPECT_EQ(transport.sent.back().extraHeaderLines.size(), c.resumed ? 4u : 2u);
        EXPECT_EQ(Unpack(second).ok, c.unpacks);
        // Drops a fault that still has uses left, so that it cannot reach the next case.
        simulator->State().faults.Clear();
    }
}

}  // namespace
}  // namespace updatedeck::sim
