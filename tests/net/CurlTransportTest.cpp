#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "RawHttpServer.h"
#include "app/AppContext.h"
#include "net/CurlHttpTransport.h"
#include "net/FormBody.h"
#include "support/SimulatorStart.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::RawHttpServer;

// The stated length of 11 is the ten characters of the JSON plus the newline. Whoever changes the
// body must change the number too, or the transfer counts as cut short.
const std::string kOkJson =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
    "Connection: close\r\n\r\n{\"code\":0}\n";

// Extra headers are pasted in as they are, so each one must bring its own CR LF.
std::string Reply(const std::string& status, const std::string& body,
                  const std::string& headers = "") {
    return "HTTP/1.1 " + status + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// For tests that expect a refused connection: the transport pauses before its retry, and 10 ms
// keeps that pause short.
HttpOptions QuickRetry() {
    HttpOptions options;
    options.retryDelayMs = 10;
    return options;
}

TEST(CurlTransport, QuotedNamesPostGoesOnTheWireAsSpecified) {
    RawHttpServer server(kOkJson);
    CurlHttpTransport transport;
    const FormRequest request = QuotedFormPost(
        server.url("/account/login?x=1"),
        {{"login_key", "bob"}, {"password", "pw"}, {"app_id", "2520"}, {"time", "2024030509"}});
    const FormReply reply = transport.SendFormRequest(request);
    ASSERT_EQ(reply.outcome, FormOutcome::Ok) << reply.errorText;

    const auto sent = testing::Split(server.requests().at(0));
    EXPECT_EQ(sent.requestLine, "POST /account/login?x=1 HTTP/1.1");
    const std::string body = BuildFormBody(FormStyle::QuotedNames, request.fields);
    const std::vector<std::string> headers = {
        "Host: 127.0.0.1:" + std::to_string(server.port()),
        "User-Agent: Mozilla/4.0 (compatible; MSIE 5.00; Windows xp) Internet Explorer",
        "Accept: */*",
        "Connection: Keep-Alive",
        "Charset: UTF-8",
        "Content-Type: multipart/form-data;boundary=----!ab!",
        "Content-Length: " + std::to_string(body.size()),
    };
    // Compares the whole list, so the order counts and a header that curl added by itself would
    // fail the test.
    EXPECT_EQ(sent.headerLines, headers);
    EXPECT_EQ(sent.body, body);
    // The header names the boundary with four dashes; in the body each delimiter puts two more in
    // front, which makes six.
    EXPECT_TRUE(
        sent.body.starts_with("------!ab!\r\nContent-Disposition: form-data;name=\"login_key\""));
    // The body ends in a zero byte after the closing delimiter, and Content-Length counts it. It
    // is appended as a single character because a string literal would be cut off at the zero.
    EXPECT_TRUE(sent.body.ends_with(std::string("------!ab!--\r\n") + '\0'));
}

TEST(CurlTransport, BareNamesGetCarriesItsBodyAndExtraHeaders) {
    RawHttpServer server(kOkJson);
    CurlHttpTransport transport;
    FormRequest request;
    request.url = server.url("/download/diagsoft");
    request.verb = HttpVerb::Get;
    request.userAgent = std::string(kStandardUserAgent);
    request.contentTypeLine = std::string(kBareNamesContentType);
    // libcurl reads a header line with nothing after the colon as an order to leave that header
    // out, so the empty cc needs special treatment in the transport to arrive at all.
    request.extraHeaderLines = {"sign: 0123456789abcdef0123456789abcdef", "cc: "};
    request.style = FormStyle::BareNames;
    request.fields = {
        {"cc", ""}, {"serialNo", "98765432\xE4\xB8\xAD\xC3\xA9"}, {"versionDetailId", "7"}};
    ASSERT_EQ(transport.SendFormRequest(request).outcome, FormOutcome::Ok);

    const auto sent = testing::Split(server.requests().at(0));
    EXPECT_EQ(sent.requestLine, "GET /download/diagsoft HTTP/1.1");
    const std::string body = BuildFormBody(FormStyle::BareNames, request.fields);
    EXPECT_EQ(sent.body, body);
    ASSERT_GE(sent.headerLines.size(), 8u);
    // Positions 0 to 4 hold Host, User-Agent, Accept, Connection and Charset, as in the test
    // above. The extra headers follow the content type in the order given, and the length comes
    // last.
    EXPECT_EQ(sent.headerLines[5], "Content-Type: multipart/form-data;boundary=******");
    EXPECT_EQ(sent.headerLines[6], "sign: 0123456789abcdef0123456789abcdef");
    EXPECT_EQ(sent.headerLines[7], "cc:");
    // The length counts bytes: the two non-ASCII characters take five.
    EXPECT_EQ(sent.headerLines.back(), "Content-Length: " + std::to_string(body.size()));
    // Swapping the two characters, three and two bytes long, for the plain letters "abc" makes the
    // body shorter by exactly two bytes. A length that counted characters would miss them.
    EXPECT_EQ(body.size(),
              BuildFormBody(FormStyle::BareNames,
                            {{"cc", ""}, {"serialNo", "98765432abc"}, {"versionDetailId", "7"}})
                      .size() +
                  2);
}

TEST(CurlTransport, TraceShowsRequestsButNoSecrets) {
    RawHttpServer server(kOkJson);
    CurlHttpTransport transport;
    FormRequest request = QuotedFormPost(server.url("/login?token=t0k3n"),
                                         {{"login_key", "bob"}, {"password", "hunter2"}});
    request.extraHeaderLines = {"sign: 5ecfe7a1b2c3d4e5f60718293a4b5c6d", "cc: 42"};
    // Set before the request and removed right after it, so the later tests in this process run
    // without a trace.
    setenv("UPDATEDECK_TRACE", "net", 1);
    ::testing::internal::CaptureStderr();
    transport.SendFormRequest(request);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    unsetenv("UPDATEDECK_TRACE");
    EXPECT_NE(trace.find("POST /login?token=*** HTTP/1.1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Charset: UTF-8"), std::string::npos) << trace;
    EXPECT_NE(trace.find("sign: ***"), std::string::npos) << trace;
    EXPECT_NE(trace.find("login_key=bob"), std::string::npos) << trace;
    EXPECT_NE(trace.find("HTTP/1.1 200 OK"), std::string::npos) << trace;
    // Only the first eight characters of the signature are searched for, so a value that was
    // masked just in part would be caught as well. The login name, by contrast, is meant to stay
    // readable.
    for (const char* secret : {"hunter2", "t0k3n", "5ecfe7a1"}) {
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret << "\n" << trace;
    }
}

// Proxy credentials from the environment are shown neither in a trace line (the library's own
// information lines quote the variable) nor in the message of a proxy the library refuses.
TEST(CurlTransport, ProxyCredentialsNeverShow) {
    RawHttpServer proxy(kOkJson);
    const std::string through = "http://alice:pr0xyPw@127.0.0.1:" + std::to_string(proxy.port());
    const std::string refused = "ftp://alice:pr0xyPw@127.0.0.1:" + std::to_string(proxy.port());
    struct Case {
        std::string proxyUrl;
        bool reaches;
    };
    for (const Case& item : {Case{through, true}, Case{refused, false}}) {
        SCOPED_TRACE(item.proxyUrl);
        CurlHttpTransport transport;
        FormRequest request;
        request.url = "http://updates.invalid/json";
        request.verb = HttpVerb::Get;
        setenv("http_proxy", item.proxyUrl.c_str(), 1);
        setenv("UPDATEDECK_TRACE", "net", 1);
        ::testing::internal::CaptureStderr();
        const FormReply reply = transport.SendFormRequest(request);
        const std::string trace = ::testing::internal::GetCapturedStderr();
        unsetenv("UPDATEDECK_TRACE");
        unsetenv("http_proxy");
        EXPECT_EQ(reply.outcome == FormOutcome::Ok, item.reaches) << reply.errorText;
        EXPECT_NE(trace.find("***@127.0.0.1"), std::string::npos) << trace;
        for (const std::string& shown : {trace, reply.errorText}) {
            EXPECT_EQ(shown.find("pr0xyPw"), std::string::npos) << shown;
        }
    }
}

TEST(CurlTransport, EmptyAgentSendsNoAgentHeader) {
    RawHttpServer server(kOkJson);
    CurlHttpTransport transport;
    FormRequest request;
    request.url = server.url("/json");
    request.verb = HttpVerb::Get;
    request.contentTypeLine = std::string(kJsonContentType);
    ASSERT_EQ(transport.SendFormRequest(request).outcome, FormOutcome::Ok);
    const auto sent = testing::Split(server.requests().at(0));
    for (const std::string& line : sent.headerLines) {
        EXPECT_FALSE(line.starts_with("User-Agent")) << line;
        // curl may add an Expect header of its own to a request with a body, which would make some
        // servers wait or refuse.
        EXPECT_FALSE(line.starts_with("Expect")) << line;
    }
    // With no fields the request still carries what BuildFormBody() makes of an empty list. The
    // style was never set here, so this also fixes quoted names as the default.
    EXPECT_EQ(sent.body, BuildFormBody(FormStyle::QuotedNames, {}));
}

TEST(CurlTransport, TextReplyFollowsTheLineRules) {
    RawHttpServer server(Reply("200 OK", "{\"a\":\r\n1}"));
    CurlHttpTransport transport;
    const FormReply reply = transport.SendFormRequest(QuotedFormPost(server.url(), {}));
    ASSERT_EQ(reply.outcome, FormOutcome::Ok);
    EXPECT_EQ(reply.status, 200);
    // The CR LF inside the reply becomes LF CR LF, and the last line gets a CR LF although it had
    // no line break, so nine bytes turn into twelve. JSON ignores such white space between its
    // tokens.
    EXPECT_EQ(reply.text, "{\"a\":\n\r\n1}\r\n");
}

TEST(CurlTransport, StatusOtherThan200GivesHttpStatusWithoutText) {
    // The 302 carries a Location, and the single connection counted below shows that it is not
    // followed. The body would parse as a success, so it must not reach the caller with any of
    // these statuses.
    for (const char* status : {"404 Not Found", "500 Internal Server Error", "302 Found"}) {
        RawHttpServer server(Reply(status, "{\"code\":0}", "Location: /elsewhere\r\n"));
        CurlHttpTransport transport;
        const FormReply reply = transport.SendFormRequest(QuotedFormPost(server.url(), {}));
        EXPECT_EQ(reply.outcome, FormOutcome::HttpStatus) << status;
        // stol() stops at the first character that is not a digit, so "404 Not Found" gives 404.
        EXPECT_EQ(reply.status, std::stol(status)) << status;
        EXPECT_TRUE(reply.text.empty()) << status;
        EXPECT_EQ(server.connections(), 1u) << status;
    }
}

TEST(CurlTransport, UnusableUrlGivesBadUrlWithoutTraffic) {
    RawHttpServer server(kOkJson);
    CurlHttpTransport transport;
    const std::string port = std::to_string(server.port());
    // Two of these point at the live server, one without a scheme and one with ftp. curl by itself
    // would guess http for the first, so the transport has to reject them before curl sees them;
    // the zero connections below prove it.
    for (const std::string& url :
         {std::string(), std::string("not a url"), std::string("127.0.0.1:") + port + "/x",
          std::string("ftp://127.0.0.1:") + port + "/x", std::string("http://:8080/x")}) {
        EXPECT_EQ(transport.SendFormRequest(QuotedFormPost(url, {})).outcome, FormOutcome::BadUrl)
            << url;
    }
    EXPECT_EQ(server.connections(), 0u);
}

TEST(CurlTransport, SchemeInAnyCaseIsAccepted) {
    RawHttpServer server(kOkJson);
    CurlHttpTransport transport;
    const std::string url = "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(transport.SendFormRequest(QuotedFormPost(url, {})).outcome, FormOutcome::Ok);
}

TEST(CurlTransport, FailuresToReachOrHearTheServer) {
    CurlHttpTransport transport(QuickRetry());
    // Refused twice: the first attempt and the one retry.
    const FormReply refused = transport.SendFormRequest(
        QuotedFormPost("http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/", {}));
    EXPECT_EQ(refused.outcome, FormOutcome::TransportError);
    EXPECT_FALSE(refused.errorText.empty());

    RawHttpServer silent("");
    const FormReply nothing = transport.SendFormRequest(QuotedFormPost(silent.url(), {}));
    EXPECT_EQ(nothing.outcome, FormOutcome::TransportError);
    EXPECT_FALSE(nothing.errorText.empty());
    EXPECT_LE(nothing.errorText.size(), 255u);

    RawHttpServer truncated("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"code\"");
    EXPECT_EQ(transport.SendFormRequest(QuotedFormPost(truncated.url(), {})).outcome,
              FormOutcome::TransportError);

    // A name no resolver can look up (a label longer than 63 characters) is refused locally.
    const FormReply unknown = transport.SendFormRequest(
        QuotedFormPost("http://" + std::string(64, 'a') + ".invalid/", {}));
    EXPECT_EQ(unknown.outcome, FormOutcome::NoConnection);
    EXPECT_NE(unknown.errorText.find("resolve"), std::string::npos) << unknown.errorText;
}

// Connection attempts, as the network trace shows them ("Trying HOST:PORT").
std::size_t ConnectAttempts(const std::string& trace) {
    std::size_t attempts = 0;
    for (std::size_t at = trace.find("Trying 127.0.0.1:"); at != std::string::npos;
         at = trace.find("Trying 127.0.0.1:", at + 1)) {
        ++attempts;
    }
    return attempts;
}

TEST(CurlTransport, RetriesAFailedConnectionOnceAfterThePause) {
    HttpOptions options;
    options.retryDelayMs = 300;
    CurlHttpTransport transport(options);
    setenv("UPDATEDECK_TRACE", "net", 1);
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    const FormReply refused = transport.SendFormRequest(
        QuotedFormPost("http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/", {}));
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string trace = ::testing::internal::GetCapturedStderr();
    unsetenv("UPDATEDECK_TRACE");
    EXPECT_EQ(refused.outcome, FormOutcome::TransportError);
    EXPECT_EQ(ConnectAttempts(trace), 2u) << trace;
    EXPECT_GE(took, std::chrono::milliseconds(300));

    // A server that was reached but did not answer is not asked again.
    RawHttpServer silent("");
    EXPECT_EQ(transport.SendFormRequest(QuotedFormPost(silent.url(), {})).outcome,
              FormOutcome::TransportError);
    EXPECT_EQ(silent.connections(), 1u);
}

// Keeps the head, the joined body and the size of the largest piece. With stopAfterFirst set, the
// first piece is still recorded before the false return ends the transfer.
class PieceRecorder : public FileReplyReceiver {
  public:
    bool OnHead(const FileReplyHead& received) override {
        head = received;
        ++heads;
        return true;
    }
    bool OnBodyPiece(std::string_view piece) override {
        largestPiece = std::max(largestPiece, piece.size());
        body += piece;
        return !stopAfterFirst;
    }
    FileReplyHead head;
    int heads = 0;
    std::size_t largestPiece = 0;
    std::string body;
    bool stopAfterFirst = false;
};

TEST(CurlTransport, FileReplyArrivesInSmallPiecesWithItsHeaders) {
    // Multiplying by 7 runs through all 256 byte values, zero, CR and LF among them, so a file
    // that went through the line handling of text replies would come out changed. At 1024 bytes at
    // most, 70000 bytes need at least 69 pieces.
    std::string package(70000, '\0');
    for (std::size_t i = 0; i < package.size(); ++i) {
        package[i] = static_cast<char>(i * 7);
    }
    RawHttpServer server(Reply(
        "200 OK", package, "Content-Disposition: attachment; filename=\"BENZ_V11_20_EN.ZIP\"\r\n"));
    CurlHttpTransport transport;
    PieceRecorder recorder;
    const FormReply reply = transport.SendFileRequest(QuotedFormPost(server.url(), {}), recorder);
    ASSERT_EQ(reply.outcome, FormOutcome::Ok) << reply.errorText;
    EXPECT_EQ(recorder.heads, 1);
    EXPECT_EQ(recorder.head.contentDisposition, "attachment; filename=\"BENZ_V11_20_EN.ZIP\"");
    EXPECT_EQ(recorder.head.contentLength, "70000");
    EXPECT_LE(recorder.largestPiece, 1024u);
    EXPECT_EQ(recorder.body, package);
    EXPECT_TRUE(reply.text.empty());
}

TEST(CurlTransport, FileReplyFailures) {
    CurlHttpTransport transport;
    {
        // Eleven bytes of a promised 5000. The receiver may already hold that part, so its
        // contents count only when the outcome is Ok.
        RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nonly a part");
        PieceRecorder recorder;
        EXPECT_EQ(transport.SendFileRequest(QuotedFormPost(server.url(), {}), recorder).outcome,
                  FormOutcome::TransportError);
    }
    {
        RawHttpServer server(Reply("404 Not Found", "missing"));
        PieceRecorder recorder;
        const FormReply reply =
            transport.SendFileRequest(QuotedFormPost(server.url(), {}), recorder);
        EXPECT_EQ(reply.outcome, FormOutcome::HttpStatus);
        // The receiver is not called at all for an error status, so it never takes the server's
        // error page for the file.
        EXPECT_EQ(recorder.heads, 0);
        EXPECT_TRUE(recorder.body.empty());
    }
    {
        RawHttpServer server(Reply("200 OK", std::string(5000, 'x')));
        PieceRecorder recorder;
        recorder.stopAfterFirst = true;
        // A receiver that stops the transfer gets the same outcome as a broken one. The body stays
        // within one piece, so nothing is delivered after the false.
        EXPECT_EQ(transport.SendFileRequest(QuotedFormPost(server.url(), {}), recorder).outcome,
                  FormOutcome::TransportError);
        EXPECT_LE(recorder.body.size(), 1024u);
    }
}

TEST(HttpOptions, RelativeCaFileIsTakenFromTheProgramFolder) {
    // An empty setting must stay empty; joined with the program folder it would name a directory
    // instead of a certificate file. An absolute path is taken as it stands.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"cacerts.pem", "/opt/ud/cacerts.pem"}, {"/etc/ca.pem", "/etc/ca.pem"}};
    for (const auto& [setting, path] : cases) {
        AppContext context;
        context.session.appDir = "/opt/ud";
        context.settings.network.caFile = setting;
        EXPECT_EQ(HttpOptionsFor(context).caFile, path) << setting;
    }
}

// A client certificate whose key the settings' pass phrase cannot open is left out of these
// requests: offered, it would fail the sign-in that needs no certificate at all.
TEST(HttpOptions, ClientCertificateGoesOnlyWhereItsKeyOpens) {
    testing::TempDir dir;
    const std::string pem = dir.path() + "/client.pem";
    ASSERT_EQ(std::system(("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 "
                           "-aes-128-cbc -pass pass:right -out " +
                           pem + " 2>/dev/null")
                              .c_str()),
              0);
    const std::pair<const char*, bool> cases[] = {{"right", true}, {"wrong", false}, {"", false}};
    for (const auto& [passPhrase, presented] : cases) {
        AppContext context;
        context.session.appDir = dir.path();
        context.settings.soap.keyPassword = passPhrase;
        const HttpOptions options = HttpOptionsFor(context);
        EXPECT_EQ(options.clientCertificate.empty(), !presented) << passPhrase;
        EXPECT_EQ(options.keyPassword.empty(), !presented) << passPhrase;
    }
}

TEST(CurlTransport, TlsIsVerifiedAgainstTheCaFile) {
    std::unique_ptr<sim::ServicesSimulator> simulator;
    ASSERT_TRUE(testing::StartSimulatorOnFreePorts(simulator));
    testing::TempDir dir;
    const std::string caFile = dir.write("ca.pem", simulator->CaPem());
    const std::string url = "https://127.0.0.1:" + std::to_string(simulator->Ports().china) +
                            "/?action=config_service.urls";

    HttpOptions trusted;
    trusted.caFile = caFile;
    const FormReply reply = CurlHttpTransport(trusted).SendFormRequest(QuotedFormPost(url, {}));
    EXPECT_EQ(reply.outcome, FormOutcome::Ok) << reply.errorText;

    // Same server and URL, but a transport with default options. The simulator's CA is unknown to
    // it, so the check fails, which shows that verification is on without any setting.
    const FormReply untrusted = CurlHttpTransport().SendFormRequest(QuotedFormPost(url, {}));
    EXPECT_EQ(untrusted.outcome, FormOutcome::TransportError);
}

// A certificate of another CA, for another host or out of date is refused before anything of
// the request leaves: the server takes no request at all.
TEST(CurlTransport, SpoiltCertificatesAreRefusedBeforeTheRequestIsSent) {
    // Each hint is a piece of the error text expected for that fault. It makes sure the connection
    // failed for the intended reason and not, say, because the server was not running.
    const std::pair<sim::TlsFault, const char*> cases[] = {
        {sim::TlsFault::OtherCa, "issuer"},
        {sim::TlsFault::WrongHost, "127.0.0.1"},
        {sim::TlsFault::Expired, "expired"},
    };
    for (const auto& [fault, hint] : cases) {
        sim::SimOptions options;
        options.tlsFault = fault;
        // The fault is part of the start options, so every case needs a simulator of its own.
        std::unique_ptr<sim::ServicesSimulator> simulator;
        ASSERT_TRUE(testing::StartSimulatorOnFreePorts(simulator, options));
        testing::TempDir dir;
        HttpOptions trusted;
        // The trusted CA is the simulator's own in all three cases, so the only thing wrong is the
        // certificate that the server presents.
        trusted.caFile = dir.write("ca.pem", simulator->CaPem());
        const std::string url = "https://127.0.0.1:" + std::to_string(simulator->Ports().china) +
                                "/?action=config_service.urls";

        const FormReply reply = CurlHttpTransport(trusted).SendFormRequest(
            QuotedFormPost(url, {{"password", "secret"}}));
        EXPECT_EQ(reply.outcome, FormOutcome::TransportError) << hint;
        EXPECT_NE(reply.errorText.find(hint), std::string::npos) << reply.errorText;
        EXPECT_EQ(simulator->State().httpsRequests, 0) << hint;
    }
}

}  // namespace
}  // namespace updatedeck
