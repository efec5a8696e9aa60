#include <gtest/gtest.h>

#include "net/NetTrace.h"

namespace updatedeck {
namespace {

TEST(NetTrace, SecretsAreMasked) {
    // The last two rows must come back unchanged: a colon inside a value or a request line without
    // a header name is no reason to mask.
    const std::pair<std::string, std::string> headerCases[] = {
        {"sign: 0123456789abcdef", "sign: ***"},
        {"Authorization: Basic abc", "Authorization: ***"},
        {"Set-Cookie: id=1", "Set-Cookie: ***"},
        {"cc: 42", "cc: 42"},
        {"Content-Type: multipart/form-data;boundary=----!ab!",
         "Content-Type: multipart/form-data;boundary=----!ab!"},
        {"GET /x HTTP/1.1", "GET /x HTTP/1.1"},
    };
    for (const auto& [line, masked] : headerCases) {
        EXPECT_EQ(MaskHeaderLine(line), masked) << line;
    }
    EXPECT_EQ(MaskQuery("POST /a?user=bob&token=t0k&password=pw HTTP/1.1"),
              "POST /a?user=bob&token=***&password=*** HTTP/1.1");
    EXPECT_EQ(MaskQuery("https://h/?action=config_service.urls&app_id=2520"),
              "https://h/?action=config_service.urls&app_id=2520");
    // Credentials before the host are hidden as a whole, but an @ after the first slash of the
    // path is ordinary text.
    EXPECT_EQ(MaskQuery("http://bob:pw@h:80/x?a=1"), "http://***@h:80/x?a=1");
    EXPECT_EQ(MaskQuery("http://h/x@y"), "http://h/x@y");
    EXPECT_EQ(MaskField("password", "secret"), "password=***");
    EXPECT_EQ(MaskField("login_key", "bob"), "login_key=bob");
    EXPECT_EQ(MaskField("token", "t"), "token=***");
}

TEST(NetTrace, CredentialsInFreeTextAreMasked) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Uses proxy env variable https_proxy == 'http://al:pw@h:3128'",
         "Uses proxy env variable https_proxy == 'http://***@h:3128'"},
        {"Unsupported proxy scheme for 'ftp://al:pw@h:21'",
         "Unsupported proxy scheme for 'ftp://***@h:21'"},
        {"proxy al:pw@h:1 refused; then http://u@h and http://x:y@h",
         "proxy ***@h:1 refused; then http://***@h and http://***@h"},
        {"mail bob@example.com about http://h/x@y", "mail bob@example.com about http://h/x@y"},
        {"Proxy auth using Basic with user 'al'", "Proxy auth using Basic with user '***'"},
        {"Server auth using Basic with user 'al', then with user 'b'",
         "Server auth using Basic with user '***', then with user '***'"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(MaskCredentials(item.text), item.shown);
    }
}

TEST(NetTrace, EnabledByTheTraceList) {
    // List entries are compared whole, ignoring case and surrounding spaces, so "network" does not
    // enable "net".
    const std::pair<const char*, bool> cases[] = {
        {"net", true}, {"soap,net", true}, {" device , NET ", true},
        {"all", true}, {"soap", false},    {"network", false},
        {"", false}};
    for (const auto& [list, enabled] : cases) {
        setenv("UPDATEDECK_TRACE", list, 1);
        EXPECT_EQ(NetTraceEnabled(), enabled) << list;
    }
    // The variable belongs to the whole process, so it is removed for later tests, and the unset
    // case is checked as well.
    unsetenv("UPDATEDECK_TRACE");
    EXPECT_FALSE(NetTraceEnabled());
}

}  // namespace
}  // namespace updatedeck
