/*
 * Runs the simulated services as five servers in one process: geolocation, two HTTPS bases, plain
 * services and downloads, all working on one shared state. Start prepares the data and
 * certificates, binds the ports, and only then mounts the handlers and begins listening, because
 * the addresses handed to clients contain the bound ports. Stop ends the servers and joins their
 * threads. PrepareAppFolder points a program's settings at the running servers, so it must follow
 * a successful Start.
 */
#include "ServicesSimulator.h"

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "ConfigService.h"
#include "GeoService.h"
#include "ServiceMounts.h"
#include "SoapDemoCatalogue.h"
#include "app/AppSettings.h"
#include "app/AtomicFile.h"
#include "app/ProfileFile.h"

namespace updatedeck::sim {
namespace {

// Bounds the wait in Start for the servers to report that they are running.
constexpr auto kStartLimit = std::chrono::seconds(10);
// A kept connection holds a server thread while it waits for its next request, so every worker
// of every client (the windows' pools, the history prefetch) needs one, with room to spare for
// new connections. Requests per connection and the idle time are those of a common web server,
// short enough that stopping the simulator does not wait long for idle clients.
constexpr std::size_t kServerThreads = 48;
constexpr std::size_t kRequestsPerConnection = 1000;
constexpr time_t kKeepAliveIdleSeconds = 2;

bool AllRunning(const std::vector<httplib::Server*>& servers) {
    for (const httplib::Server* server : servers) {
        if (!server->is_running()) {
            return false;
        }
    }
    return true;
}

// SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
// simulator share the ports silently instead of being told they are taken.
void ExclusivePortOptions(int socket) {
    // Must be set before the socket is bound, which is why Bind hands this function to the server
    // first.
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Counts what the HTTPS servers take (a client that refuses their certificate sends nothing)
// and, on request, names every request: the server and the path, never the query or the body,
// which may carry passwords.
void WatchRequests(httplib::Server& server, const char* name, SimState& state, bool https) {
    // Real services date their answers; the system check compares the clock with it.
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        char date[64];
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        // The variant with a caller's buffer is needed because several server threads can answer
        // at once, and gmtime shares one buffer among them.
        gmtime_r(&now, &utc);
        std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        response.set_header("Date", date);
    });
    server.set_logger([name, &state, https](const httplib::Request& request,
                                            const httplib::Response&) {
        if (https) {
            ++state.httpsRequests;
        }
        if (state.options.logRequests) {
            std::printf("request: %s %s %s\n", name, request.method.c_str(), request.path.c_str());
            // Flushed at once, so that a reader behind a pipe sees each request as it happens and
            // not when the buffer fills.
            std::fflush(stdout);
        }
    });
}

}  // namespace

ServicesSimulator::ServicesSimulator(SimOptions options) {
    state_.options = std::move(options);
}

ServicesSimulator::~ServicesSimulator() {
    Stop();
}

std::string ServicesSimulator::HostPort(int port) const {
    const std::string& host = state_.options.host;
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// With a data folder the accounts come from its accounts.json. Without one the demo account is
// added, unless it is already there. Accounts given as options are added in both cases.
bool ServicesSimulator::OpenAccounts(std::string& error) {
    const std::string& dataDir = state_.options.dataDir;
    if (!dataDir.empty() && !state_.accounts.Open(dataDir + "/accounts.json", error)) {
        return false;
    }
    if (dataDir.empty() && !state_.accounts.Find(SimAccounts::kDemoName)) {
        state_.accounts.Add(SimAccounts::kDemoName, SimAccounts::kDemoPassword, "10001");
    }
    for (const SimAccountOption& extra : state_.options.accounts) {
        state_.accounts.Add(extra.name, extra.password, extra.userId);
    }
    return true;
}

// Creates the SOAP service and sets it up completely before any server listens, so no request can
// meet it half configured. Without a data folder its catalogue is empty.
bool ServicesSimulator::OpenSoapServices(std::string& error) {
    const std::string& dataDir = state_.options.dataDir;
    // Comes before the catalogue is loaded below, which reads the same folder.
    if (!dataDir.empty() && !WriteDemoCatalogue(dataDir, error)) {
        return false;
    }
    const SoapSimCatalogue catalogue =
        dataDir.empty() ? SoapSimCatalogue{} : SoapSimCatalogue::Load(dataDir);
    state_.soap = std::make_unique<SoapSimService>(catalogue, state_.options.namespaceUri);
    // Signatures are checked against the tokens the account service hands out at login.
    SimAccounts& accounts = state_.accounts;
    // Looks the account up at each call, so a token changed by a later login is the one that
    // counts. An unknown user gives no token. The reference stays good because the accounts live
    // in the same state as the service.
    state_.soap->SetTokenLookup([&accounts](const std::string& userId) {
        const auto account = accounts.FindByUserId(userId);
        return account ? std::optional<std::string>(account->token) : std::nullopt;
    });
    state_.soap->SetFaultPlan(state_.options.soapFault);
    state_.soap->SetLatency(std::chrono::milliseconds(state_.options.soapLatencyMs));
    for (const auto& [operation, code] : state_.options.soapCodes) {
        state_.soap->SetReplyCode(operation, code);
    }
    return true;
}

// Each step relies on those before it, and the first that fails ends the start with its reason in
// error.
bool ServicesSimulator::Start(std::string& error) {
    for (const auto& [service, fault] : state_.options.faults) {
        state_.faults.Set(service, fault);
    }
    if (!OpenAccounts(error) || !OpenSoapServices(error)) {
        return false;
    }
    // Made before the HTTPS servers, whose constructors take pointers to this certificate and key.
    pki_ = SimCertificates::Generate(state_.options.host, state_.options.tlsFault);
    if (!pki_) {
        error = "the simulator's certificates could not be made";
        return false;
    }
    geo_ = std::make_unique<httplib::Server>();
    china_ = std::make_unique<httplib::SSLServer>(pki_->server.certificate.get(),
                                                  pki_->server.key.get());
    global_ = std::make_unique<httplib::SSLServer>(pki_->server.certificate.get(),
                                                   pki_->server.key.get());
    services_ = std::make_unique<httplib::Server>();
    // The TLS check comes first and skips the binding when it fails. BindAll gives its own reason,
    // so an error still empty below means the TLS setup.
    if (!china_->is_valid() || !global_->is_valid() || !BindAll(error)) {
        if (error.empty()) {
            error = "the TLS servers could not be set up";
        }
        return false;
    }
    // Needed before mounting, so that the download address is in the state before a client can ask
    // for the URL table.
    if (!StartDownloads(error)) {
        return false;
    }
    // After binding, because the base addresses contain the real ports, and before the threads
    // start, because handlers must not be added to a server that is already answering.
    MountAll();
    const std::vector<httplib::Server*> servers = {geo_.get(), china_.get(), global_.get(),
                                                   services_.get()};
    // The threads hold plain pointers to servers owned by the members, so the servers must stay
    // alive until Stop has joined the threads.
    for (httplib::Server* server : servers) {
        threads_.emplace_back([server] { server->listen_after_bind(); });
    }
    // Stop must not race a server that has not begun listening yet.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    // Looks every 5 ms, for 10 seconds at most.
    while (!AllRunning(servers) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The server's handler calls the service through a plain pointer, so the service has to exist
// first and must outlive the server's threads.
bool ServicesSimulator::StartDownloads(std::string& error) {
    downloads_ = std::make_unique<DownloadService>(state_, state_.options.dataDir);
    DownloadService* service = downloads_.get();
    downloadServer_ = std::make_unique<PlainHttpServer>(
        [service](const PlainRequest& request, PlainReply& reply) {
            service->Handle(request, reply);
        });
    const SimOptions& o = state_.options;
    // A port of 0 or more is used as given. A negative one follows the services port: 8080 there
    // gives 8081 here, and 0 there gives 0, so the system chooses both.
    const int port = o.downloadPort >= 0   ? o.downloadPort
                     : o.servicesPort == 0 ? 0
                                           : o.servicesPort + 1;
    if (!downloadServer_->Start(o.host, port, error)) {
        return false;
    }
    // Read back from the server, since the requested port may have been 0.
    ports_.download = downloadServer_->Port();
    state_.downloadBase = "http://" + HostPort(ports_.download);
    return true;
}

// Sets the server's options and binds it without listening yet. On success bound holds the real
// port, even when 0 was requested; on failure it is not positive and error names the server.
bool ServicesSimulator::Bind(httplib::Server& server, int requested, int& bound, const char* name,
                             std::string& error) {
    const std::string& host = state_.options.host;
    server.set_socket_options(ExclusivePortOptions);
    // The server takes ownership of the pool, so nothing here deletes it.
    server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    server.set_keep_alive_max_count(kRequestsPerConnection);
    server.set_keep_alive_timeout(kKeepAliveIdleSeconds);
    if (requested == 0) {
        bound = server.bind_to_any_port(host);
    } else if (server.bind_to_port(host, requested)) {
        bound = requested;
    } else {
        bound = -1;
    }
    // The message gives the requested port, because the bound one holds no usable number after a
    // failure.
    if (bound <= 0) {
        error = std::string("cannot listen on ") + HostPort(requested) + " (" + name +
                "): the port is taken or the address is not local";
        return false;
    }
    return true;
}

bool ServicesSimulator::BindAll(std::string& error) {
    const SimOptions& o = state_.options;
    // Stops at the first server that cannot bind, so the error names that one and the later ports
    // stay unset.
    return Bind(*geo_, o.geoPort, ports_.geo, "geolocation", error) &&
           Bind(*china_, o.chinaPort, ports_.china, "China base", error) &&
           Bind(*global_, o.globalPort, ports_.global, "global base", error) &&
           Bind(*services_, o.servicesPort, ports_.services, "services", error);
}

// Each HTTPS base receives its own address, so its URL table points back to itself and not to the
// other base. The plain services server has the same service handlers but no configuration
// service, and the geolocation server answers only its own lookup.
void ServicesSimulator::MountAll() {
    WatchRequests(*geo_, "geo", state_, false);
    WatchRequests(*china_, "china", state_, true);
    WatchRequests(*global_, "global", state_, true);
    WatchRequests(*services_, "services", state_, false);
    MountGeoService(*geo_, state_);
    const std::string chinaBase = "https://" + HostPort(ports_.china);
    const std::string globalBase = "https://" + HostPort(ports_.global);
    MountConfigService(*china_, state_, chinaBase);
    MountServiceHandlers(*china_, state_, chinaBase);
    MountConfigService(*global_, state_, globalBase);
    MountServiceHandlers(*global_, state_, globalBase);
    MountServiceHandlers(*services_, state_, "http://" + HostPort(ports_.services));
}

// Can be called more than once, and after a start that failed early: parts that were never made
// are skipped. The SOAP service is told first, while its handlers may still be running.
void ServicesSimulator::Stop() {
    if (state_.soap) {
        state_.soap->Stop();
    }
    // The casts give the list one pointer type, as two of the servers are SSLServer objects. A
    // server that was not created is a null pointer here.
    for (httplib::Server* server :
         {static_cast<httplib::Server*>(geo_.get()), static_cast<httplib::Server*>(china_.get()),
          static_cast<httplib::Server*>(global_.get()),
          static_cast<httplib::Server*>(services_.get())}) {
        if (server != nullptr) {
            server->stop();
        }
    }
    // Each thread returns once its server has finished its workers, so after the joins no handler
    // of these servers touches the state.
    for (std::thread& thread : threads_) {
        thread.join();
    }
    // The destructor calls Stop again; joining the same threads a second time would throw.
    threads_.clear();
    if (downloadServer_) {
        downloadServer_->Stop();
    }
}

// Empty until Start has made the certificates.
std::string ServicesSimulator::CaPem() const {
    return pki_ ? pki_->CaPem() : std::string();
}

// Writes the certificates and the server addresses into a program's folder. It uses the ports and
// certificates that Start made.
bool ServicesSimulator::PrepareAppFolder(const std::string& appDir, std::string& error) const {
    std::string passPhrase = state_.options.keyPassword;
    // Without a password option, the one in the folder's own settings is used, so client.pem fits
    // what the program will read there.
    if (passPhrase.empty()) {
        passPhrase = LoadAppSettings(appDir).soap.keyPassword;
    }
    const std::string settings = SettingsFile(appDir);
    // Each entry is a section, then a key with its value. Both SOAP hosts lead to the plain
    // services port, while the configuration hosts lead to the two HTTPS bases.
    const std::pair<const char*, std::pair<const char*, std::string>> entries[] = {
        {"Network", {"GeoHost", HostPort(ports_.geo)}},
        {"Network", {"ConfigHostChina", HostPort(ports_.china)}},
        {"Network", {"ConfigHostGlobal", HostPort(ports_.global)}},
        {"Network", {"CaFile", "cacerts.pem"}},
        {"Soap", {"ProductHost", HostPort(ports_.services)}},
        {"Soap", {"AccountHost", HostPort(ports_.services)}},
    };
    // The files are written before the settings, so CaFile is not set to a file that could not be
    // written.
    FileResult result = WriteFileAtomically(appDir + "/cacerts.pem", CaPem());
    if (result.ok) {
        result = WriteFileAtomically(appDir + "/client.pem", pki_->ClientPem(passPhrase));
    }
    for (const auto& [section, entry] : entries) {
        // After the first failure nothing more is written, and result keeps the reason of that
        // failure for the caller.
        if (result.ok) {
            result = WriteProfileString(settings, section, entry.first, entry.second);
        }
    }
    error = result.error;
    return result.ok;
}

}  // namespace updatedeck::sim
