#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "RawHttpServer.h"
#include "net/CurlHttpTransport.h"
#include "net/PackageFetcher.h"
#include "support/SmallCard.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

// One scripted reply of the download service: its head, the body it delivers, and how the
// exchange ends.
struct Script {
    FileReplyHead head;
    std::string body;
    FormOutcome outcome = FormOutcome::Ok;
};

class ScriptedTransport : public HttpTransport {
  public:
    FormReply SendFormRequest(const FormRequest&) override { return {}; }
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) override {
        requests.push_back(request);
        // The first request plays the first script, and so on. A request beyond the list makes
        // at() throw, so an unplanned retry cannot go unnoticed.
        const Script script = scripts.at(requests.size() - 1);
        // The receiver may refuse a reply from its head alone, and then none of the body is
        // delivered.
        if (!receiver.OnHead(script.head)) {
            return {FormOutcome::TransportError, script.head.status, {}, "refused"};
        }
        // The body arrives in pieces of at most 1024 bytes, and the receiver can stop the transfer
        // after each one.
        for (std::size_t at = 0; at < script.body.size(); at += 1024) {
            if (!receiver.OnBodyPiece(std::string_view(script.body).substr(at, 1024))) {
                return {FormOutcome::TransportError, script.head.status, {}, "refused"};
            }
        }
        // A script may deliver a shortened body and still end with Ok, which leaves it to the
        // fetcher to notice the missing bytes.
        return {script.outcome, script.head.status, {}, {}};
    }
    std::vector<Script> scripts;
    std::vector<FormRequest> requests;
};

// The length is text, as in the header, so tests can pass an empty or malformed one. The default
// tag is a strong one, which permits resumption.
FileReplyHead Whole(std::string length, std::string etag = "\"v1\"") {
    FileReplyHead head;
    head.status = 200;
    head.contentDisposition = "attachment; filename=\"BENZ_V11_20_EN.ZIP\"";
    head.contentLength = std::move(length);
    head.acceptRanges = "bytes";
    head.etag = std::move(etag);
    return head;
}

// A partial reply here carries no file name, so the name has to come from the earlier try.
FileReplyHead Rest(std::string range) {
    FileReplyHead head;
    head.status = 206;
    head.contentRange = std::move(range);
    return head;
}

const PackageRequestFields kFields{"http://127.0.0.1:1/download", "77", "984500000001", "501",
                                   "tok"};
const std::string kBody(5000, 'p');

TEST(PackageRequest, SignedBareNamesGet) {
    const FormRequest request = BuildPackageRequest(kFields);
    EXPECT_EQ(request.verb, HttpVerb::Get);
    EXPECT_EQ(request.style, FormStyle::BareNames);
    ASSERT_EQ(request.fields.size(), 3u);
    EXPECT_EQ(request.fields[0].name + request.fields[1].name + request.fields[2].name,
              "ccserialNoversionDetailId");
    EXPECT_EQ(request.fields[1].value, "984500000001");
    // MD5 of "77984500000001501tok" (user id, serial, version id, token), worked out with
    // md5sum rather than by the digest code under test.
    EXPECT_EQ(request.extraHeaderLines,
              (std::vector<std::string>{"sign: 54f1906229616478df84fb9cd0ead0d4", "cc: 77"}));
}

TEST(PackageRequest, FileNameAndVersionFromContentDisposition) {
    struct Case {
        const char* header;
        const char* file;  // nullptr: refused
        const char* name;
        const char* version;  // nullptr: none
    };
    // Name and version are split at the "_V" followed by digits, so BENZ_V11_20_EN.ZIP gives BENZ
    // and V11.20, and the name is put in capitals. Without a version the file is accepted with an
    // empty package name. Names with path parts, a control character or no text are refused.
    for (const Case& c : {
             Case{"attachment; filename=\"BENZ_V11_20_EN.ZIP\"", "BENZ_V11_20_EN.ZIP", "BENZ",
                  "V11.20"},
             Case{"attachment;filename=\"benz_v11_20.zip\"", "benz_v11_20.zip", "BENZ", "V11.20"},
             Case{"attachment; filename=\"USA FORD_V2_05_EN.zip\"", "USA FORD_V2_05_EN.zip",
                  "USA FORD", "V2.05"},
             Case{"attachment; filename=\"public.zip\"", "public.zip", "", nullptr},
             Case{"attachment; filename=\"_VX_V3_1.zip\"", "_VX_V3_1.zip", "_VX", "V3.1"},
             Case{"attachment; filename=\"../../etc/x.zip\"", nullptr, "", nullptr},
             Case{"attachment; filename=\"..\"", nullptr, "", nullptr},
             Case{"attachment; filename=\"A\x7f.zip\"", nullptr, "", nullptr},
             Case{"attachment; filename=\"\"", nullptr, "", nullptr},
             Case{"", nullptr, "", nullptr},
         }) {
        SCOPED_TRACE(c.header);
        const auto parsed = ParsePackageFileName(c.header);
        // This is fatal because the fields are read below, and refused names end the round there.
        ASSERT_EQ(parsed.has_value(), c.file != nullptr);
        if (!parsed) {
            continue;
        }
        EXPECT_EQ(parsed->fileName, c.file);
        EXPECT_EQ(parsed->packageName, c.name);
        EXPECT_EQ(parsed->version.has_value(), c.version != nullptr);
        if (c.version != nullptr && parsed->version) {
            EXPECT_EQ(*parsed->version, c.version);
        }
    }
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Fetching : public ::testing::Test {
  protected:
    // A new fetcher is made for each call, so what a second try knows about the first comes from
    // partial and the files in the directory.
    FetchedPackage Fetch() {
        PackageFetcher fetcher(transport, dir.path(), [this](std::uint64_t got, std::uint64_t all) {
            progress.emplace_back(got, all);
        });
        return fetcher.Fetch(kFields, partial);
    }
    TempDir dir;
    ScriptedTransport transport;
    PartialPackage partial;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
};

TEST_F(Fetching, WholePackageStreamsIntoItsFile) {
    transport.scripts = {{Whole("5000"), kBody}};
    const FetchedPackage got = Fetch();
    ASSERT_TRUE(got.ok) << got.failure;
    EXPECT_EQ(got.path, dir.file("BENZ_V11_20_EN.ZIP"));
    EXPECT_EQ(dir.read("BENZ_V11_20_EN.ZIP"), kBody);
    EXPECT_EQ(got.name.packageName, "BENZ");
    EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{5000}, std::uint64_t{5000}));
    // The 5000 bytes make four pieces of 1024 and one of 904, and the report at the start is the
    // sixth.
    EXPECT_EQ(progress.size(), 6u) << "one step per piece of at most 1024 bytes, and the start";
}

TEST_F(Fetching, FailedTriesAndWhatTheNextTryAsks) {
    struct Case {
        const char* what;
        std::vector<Script> scripts;
        bool secondOk;
        const char* secondRange;  // the Range line of the second try, or nullptr
    };
    // Resuming needs a strong tag from the first reply. If the server answers the range request
    // with a full 200, the bytes already held are replaced. A 206 must start exactly where they
    // end: with 100 bytes held, a range from 0 is refused.
    const Case cases[] = {
        {"short body resumes with If-Range",
         {{Whole("5000"), kBody.substr(0, 3000)},
          {Rest("bytes 3000-4999/5000"), kBody.substr(3000)}},
         true,
         "Range: bytes=3000-"},
        {"dropped connection resumes",
         {{Whole("5000"), kBody.substr(0, 2048), FormOutcome::TransportError},
          {Rest("bytes 2048-4999/5000"), kBody.substr(2048)}},
         true,
         "Range: bytes=2048-"},
        {"file changed on the server: whole file again",
         {{Whole("5000"), kBody.substr(0, 100)}, {Whole("5000", "\"v2\""), kBody}},
         true,
         "Range: bytes=100-"},
        {"a range that does not continue the file is refused",
         {{Whole("5000"), kBody.substr(0, 100)}, {Rest("bytes 0-4999/5000"), kBody}},
         false,
         "Range: bytes=100-"},
        {"weak tag: no resume",
         {{Whole("5000", "W/\"v1\""), kBody.substr(0, 100)}, {Whole("5000"), kBody}},
         true,
         nullptr},
        {"longer length than body, no ranges offered",
         {{Whole("6000", ""), kBody}, {Whole("5000"), kBody}},
         true,
         nullptr},
        {"status 500 then whole",
         {{FileReplyHead{500, {}, {}, {}, {}, {}, {}}, "", FormOutcome::HttpStatus},
          {Whole("5000"), kBody}},
         true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The request count selects the script, so the transport must be emptied along with the
        // partial state before each case.
        transport = ScriptedTransport{};
        transport.scripts = c.scripts;
        partial = PartialPackage{};
        // The package finished in the previous case would otherwise make the check for a file
        // under its final name fail.
        std::filesystem::remove(dir.file("BENZ_V11_20_EN.ZIP"));
        EXPECT_FALSE(Fetch().ok);
        EXPECT_FALSE(dir.exists("BENZ_V11_20_EN.ZIP")) << "a partial package under its name";
        const FetchedPackage second = Fetch();
        EXPECT_EQ(second.ok, c.secondOk) << second.failure;
        // The first two lines are the signature and cc. A resumed try adds Range and If-Range
        // after them, so the count alone tells a fresh request from a resumed one.
        const auto& lines = transport.requests.at(1).extraHeaderLines;
        if (c.secondRange == nullptr) {
            EXPECT_EQ(lines.size(), 2u);
        } else {
            ASSERT_EQ(lines.size(), 4u);
            EXPECT_EQ(lines[2], c.secondRange);
            EXPECT_EQ(lines[3], "If-Range: \"v1\"");
        }
        if (c.secondOk) {
            EXPECT_EQ(dir.read("BENZ_V11_20_EN.ZIP"), kBody);
            // The bytes are collected under a .part name, which must be gone once the package is
            // complete.
            EXPECT_FALSE(dir.exists("BENZ_V11_20_EN.ZIP.part"));
        }
    }
}

// A new run knows nothing of earlier tries but what their part's note says: it continues the
// part for the same scanner and version, and fetches anything else whole.
TEST_F(Fetching, APartLeftByAnEarlierRunContinuesOnlyItsOwnRequest) {
    PackageRequestFields otherScanner = kFields;
    otherScanner.serialNo = "984500000002";
    PackageRequestFields otherVersion = kFields;
    otherVersion.versionDetailId = "502";
    struct Case {
        const char* what;
        PackageRequestFields fields;
        Script answer;
        const char* range;  // the Range line of the request, or nullptr
    };
    const Case cases[] = {
        {"the same request",
         kFields,
         {Rest("bytes 3000-4999/5000"), kBody.substr(3000)},
         "Range: bytes=3000-"},
        {"another scanner", otherScanner, {Whole("5000"), kBody}, nullptr},
        {"another version", otherVersion, {Whole("5000"), kBody}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport = ScriptedTransport{};
        transport.scripts = {{Whole("5000"), kBody.substr(0, 3000)}, c.answer};
        partial = PartialPackage{};
        EXPECT_FALSE(Fetch().ok);
        ASSERT_TRUE(dir.exists("BENZ_V11_20_EN.ZIP.part"));

        PartialPackage nextRun;
        PackageFetcher fetcher(transport, dir.path());
        const FetchedPackage got = fetcher.Fetch(c.fields, nextRun);
        ASSERT_TRUE(got.ok) << got.failure;
        const auto& lines = transport.requests.at(1).extraHeaderLines;
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "If-Range: \"v1\"") != lines.end(),
                  c.range != nullptr);
        if (c.range != nullptr) {
            EXPECT_EQ(lines.at(2), c.range);
        }
        EXPECT_EQ(dir.read("BENZ_V11_20_EN.ZIP"), kBody);
        EXPECT_EQ(std::vector<std::string>{"BENZ_V11_20_EN.ZIP"}, Names(dir.path()));
        std::filesystem::remove(dir.file("BENZ_V11_20_EN.ZIP"));
    }
}

TEST_F(Fetching, RefusesRepliesWithoutUsableNameOrLength) {
    FileReplyHead noName = Whole("5000");
    noName.contentDisposition = "attachment; filename=\"../x.zip\"";
    // The three heads fail for different reasons: a name that leaves the directory, no length, and
    // a length that is not purely digits.
    for (const FileReplyHead& head : {noName, Whole(""), Whole("12x")}) {
        transport = ScriptedTransport{};
        transport.scripts = {{head, kBody}};
        const FetchedPackage got = Fetch();
        EXPECT_FALSE(got.ok);
        EXPECT_FALSE(got.failure.empty());
    }
    // The refused name must not have produced a file beside the temporary directory either.
    EXPECT_FALSE(dir.exists("../x.zip"));
}

// Replies that would fill the disk are refused before or as they overrun, leave nothing in the
// folder and are not worth another try.
TEST_F(Fetching, RepliesBeyondTheirLengthOrTheRoomAreRefusedForGood) {
    testing::SmallCard small(dir.path(), 1024);
    if (!small.ok()) {
        GTEST_SKIP() << "a small file system needs root";
    }
    const std::string big(300 * 1024, 'p');
    struct Case {
        const char* what;
        Script script;
        bool noSpace;
    };
    const Case cases[] = {
        {"100 GB announced", {Whole("100000000000"), kBody}, true},
        {"1000 bytes announced, more sent", {Whole("1000"), big}, false},
        {"a resumed part past the room", {Rest("bytes 100-99999999999/100000000000"), kBody}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport = ScriptedTransport{};
        transport.scripts = {c.script};
        partial = PartialPackage{"501", "BENZ_V11_20_EN.ZIP", "\"v1\"",        true,
                                 100,   100000000000,         kFields.serialNo};
        dir.write("BENZ_V11_20_EN.ZIP.part", std::string(100, 'p'));
        const FetchedPackage got = Fetch();
        EXPECT_FALSE(got.ok);
        EXPECT_TRUE(got.recurs) << got.failure;
        EXPECT_EQ(got.noSpace, c.noSpace) << got.failure;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the folder is left as it was";
        EXPECT_LE(got.bytes, 1000u);
    }
}

// The same refusals through the network library, from a server on loopback: a length the
// folder cannot hold, and a chunked body that runs past the length its head announces (the
// library does not hold such a body to it).
TEST(FetchingOverLoopback, HostileAnswersFillNothing) {
    TempDir dir;
    testing::SmallCard small(dir.path(), 1024);
    if (!small.ok()) {
        GTEST_SKIP() << "a small file system needs root";
    }
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=\"BENZ_V11_20_EN.ZIP\"\r\n"
        "Connection: close\r\n";
    const std::string chunk(4000, 'p');
    const struct {
        const char* what;
        std::string reply;
        bool noSpace;
    } cases[] = {
        {"100 GB announced", head + "Content-Length: 100000000000\r\n\r\n" + chunk, true},
        {"chunked past its length",
         head + "Content-Length: 1000\r\nTransfer-Encoding: chunked\r\n\r\nfa0\r\n" + chunk +
             "\r\n0\r\n\r\n",
         false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        testing::RawHttpServer server(item.reply);
        CurlHttpTransport transport;
        PackageFetcher fetcher(transport, dir.path());
        PartialPackage partial;
        PackageRequestFields fields = kFields;
        fields.url = server.url("/download");
        const FetchedPackage got = fetcher.Fetch(fields, partial);
        EXPECT_FALSE(got.ok);
        EXPECT_TRUE(got.recurs) << got.failure;
        EXPECT_EQ(got.noSpace, item.noSpace) << got.failure;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing left in the folder";
    }
}

}  // namespace
}  // namespace updatedeck
