/*
 * Runs real HTTP and HTTPS servers on loopback ports and makes short-lived certificates for them.
 * A server is built first, then given its handlers, then started: the port is bound on the calling
 * thread, and a second thread serves until destruction stops and joins it. The canned server
 * mounts one handler on top of this; the handler runs on pool threads and shares its list of
 * requests with the test under a mutex. The certificates come from a chain of openssl commands in
 * which later ones read the files of earlier ones.
 */
#include "TestServer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace updatedeck::testing {

namespace {

// Kept connections, as a real service keeps them; each holds a server thread while it waits.
void KeepConnections(httplib::Server& server) {
    // The server takes ownership of the pool. With 24 threads a 25th connection waits until a kept
    // one closes or has been idle for the 2 seconds set below.
    server.new_task_queue = [] { return new httplib::ThreadPool(24); };
    server.set_keep_alive_max_count(1000);
    server.set_keep_alive_timeout(2);
}

}  // namespace

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()), tls_(false) {
    KeepConnections(*server_);
}

TestServer::TestServer(const std::string& certFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), tls_(true) {
    KeepConnections(*server_);
}

TestServer::~TestServer() {
    // The stop must come before the join, because the thread returns only when the listening loop
    // ends. A server that was never started has no thread to join.
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TestServer::Start() {
    // Binding happens here and not on the new thread, so the port is known to Url and port as soon
    // as Start returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket listens already; waiting for the loop keeps stop() from racing its start.
    while (!server_->is_running()) {
        std::this_thread::yield();
    }
}

// Before Start the port is still 0 and the address useless. The host can be chosen so that it
// matches a name in the certificate.
std::string TestServer::Url(const std::string& path, const std::string& host) const {
    return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
}

CannedSoapServer::CannedSoapServer(std::string replyBody, int status, std::string contentType) {
    // The pattern matches any path. The reply is captured by copy because the handler runs long
    // after the constructor's parameters are gone.
    server_.server().Post(".*", [this, replyBody, status, contentType](
                                    const httplib::Request& request, httplib::Response& response) {
        {
            // The lock covers just the list, since several pool threads may be here at once; the
            // captured reply is never changed and needs none.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        response.status = status;
        response.set_content(replyBody, contentType.c_str());
    });
    // Started last, once the handler is mounted. The server is also the last member declared, so
    // it is destroyed first and its threads are gone before the list and mutex they use.
    server_.Start();
}

// Hands out a copy made under the lock, so a test can walk it while further requests come in.
std::vector<httplib::Request> CannedSoapServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

namespace {

// The output is discarded and the exit status decides, so a missing openssl counts as a failure
// like any other.
bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TestPki::TestPki(const std::string& folder, const std::string& passPhrase,
                 const std::string& serverNames) {
    const std::string d = folder + "/";
    caFile = d + "cacerts.pem";
    serverCert = d + "server.crt";
    serverKey = d + "server.key";
    clientPem = d + "client.pem";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl reads it.
    std::ofstream(d + "san.ext") << "subjectAltName=" << serverNames << "\n";
    // The order is CA, server request, server certificate, client request, client certificate; the
    // first failure skips the rest and leaves ok false. The server key is written without
    // encryption because the server is given no pass phrase, while the client key is encrypted
    // with passPhrase.
    ok = Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=TestCA -keyout " + d +
             "ca.key -out " + caFile) &&
         Run("openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " + serverKey +
             " -out " + d + "server.csr") &&
         Run("openssl x509 -req -days 2 -in " + d + "server.csr -CA " + caFile + " -CAkey " + d +
             "ca.key -CAcreateserial -extfile " + d + "san.ext -out " + serverCert) &&
         Run("openssl req -newkey rsa:2048 -subj /CN=client -passout pass:" + passPhrase +
             " -keyout " + d + "client.key -out " + d + "client.csr") &&
         Run("openssl x509 -req -days 2 -in " + d + "client.csr -CA " + caFile + " -CAkey " + d +
             "ca.key -CAcreateserial -out " + d + "client.crt");
    // client.pem holds the certificate followed by its key.
    std::ofstream(clientPem) << std::ifstream(d + "client.crt").rdbuf()
                             << std::ifstream(d + "client.key").rdbuf();
}

}  // namespace updatedeck::testing
