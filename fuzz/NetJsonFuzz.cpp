// The JSON answers of the services: the geolocation and configuration answers of endpoint
// discovery and the sign-in and account-creation answers of the account API. Each request gets
// the next record of the input as a status-200 reply. An account call that does not succeed
// must leave the session's account as it was.
#include <cstdlib>
#include <string>
#include <vector>

#include "FakeTransport.h"
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "app/AtomicFile.h"
#include "app/MessageSink.h"
#include "app/Utf8.h"
#include "net/AccountApi.h"
#include "net/EndpointDiscovery.h"

namespace updatedeck::fuzz {
namespace {

// Each input is cut into four records: Discover plays the first two as replies, SignIn the last
// two. Both run through a fake transport that answers by position and ignores what was asked. A
// broken rule ends in std::abort, which the fuzzer reports as a crash.
constexpr std::size_t kMaxValueChars = 259;

struct QuietSink : MessageSink {
    void ShowMessage(const std::string&, const std::string&) override {}
};

// Written to a scratch file and loaded back once per process, so every later input shares the same
// two account addresses.
const UrlTable& AccountUrls() {
    static const UrlTable table = [] {
        const std::string path = ScratchFolder() + "/account-urls.ini";
        WriteFileAtomically(path,
                            "[url]\nlogin=https://a.test/login\nreg_user=https://a.test/reg\n");
        UrlTable loaded;
        loaded.Load(path);
        return loaded;
    }();
    return table;
}

void Discover(std::vector<std::string> replies) {
    std::size_t next = 0;
    // Replies go out in order. When a run makes more requests than there are records, the extra
    // ones get an empty body, still as a successful reply, instead of reading past the vector.
    testing::FakeTransport transport([&](const FormRequest&) {
        return testing::OkReply(next < replies.size() ? replies[next++] : std::string());
    });
    EndpointDiscovery discovery(transport, ScratchFolder(), {"geo.test", "cn.test", "gl.test"});
    UrlTable table;
    discovery.DiscoverEndpoints(table);
    for (const std::string& value : table.Values()) {
        // The limit counts characters, not bytes: 259 three-byte characters take 777 bytes and
        // still pass. A value must also stay on one line.
        if (Utf8CountChars(value) > kMaxValueChars ||
            value.find_first_of("\r\n") != std::string::npos) {
            std::abort();
        }
    }
}

bool SameAccount(const SessionState& a, const SessionState& b) {
    return a.userName == b.userName && a.userId == b.userId && a.token == b.token;
}

void SignIn(std::vector<std::string> replies) {
    std::size_t next = 0;
    testing::FakeTransport transport([&](const FormRequest&) {
        return testing::OkReply(next < replies.size() ? replies[next++] : std::string());
    });
    SessionState session;
    session.userName = "owner";
    session.userId = "old-id";
    session.token = "old-token";
    const SessionState before = session;
    QuietSink sink;
    // The clock returns the same zeroed time on each call, so a run depends only on its input and
    // a crash can be replayed.
    AccountApi api(transport, AccountUrls(), session, sink, [] { return std::tm{}; });
    if (api.AccountLogin() != "0" && !SameAccount(session, before)) {
        std::abort();
    }
    // A second snapshot is needed because a successful login may change the account. If login sets
    // a new user id and the creation then fails, the new id must remain, not "old-id".
    const SessionState afterLogin = session;
    std::string result = "untouched";
    if (!api.AccountCreate("name", "secret", "a@b.test", result, "title") &&
        !SameAccount(session, afterLogin)) {
        std::abort();
    }
}

}  // namespace
}  // namespace updatedeck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    updatedeck::fuzz::FuzzInput input(data, size);
    const std::string geo(input.Record());
    const std::string config(input.Record());
    const std::string login(input.Record());
    const std::string create(input.Record());
    updatedeck::fuzz::Discover({geo, config});
    updatedeck::fuzz::SignIn({login, create});
    return 0;
}
