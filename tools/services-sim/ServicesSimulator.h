#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DownloadService.h"
#include "PlainHttpServer.h"
#include "SimCertificates.h"
#include "SimState.h"

namespace updatedeck::sim {

struct SimPorts {
    int geo = 0;
    int china = 0;
    int global = 0;
    int services = 0;
    int download = 0;
};

// The simulator's core: five servers on the given address (geolocation over HTTP, the two
// configuration bases over HTTPS with a certificate of its own CA, the services over HTTP, the
// package downloads over HTTP), each running on its own thread until Stop.
class ServicesSimulator {
  public:
    explicit ServicesSimulator(SimOptions options);
    ~ServicesSimulator();
    ServicesSimulator(const ServicesSimulator&) = delete;
    ServicesSimulator& operator=(const ServicesSimulator&) = delete;

    // Binds every server and starts answering. False with a reason when a port is taken, the
    // data folder cannot be used or the certificates cannot be made.
    bool Start(std::string& error);
    void Stop();

    SimState& State() { return state_; }
    DownloadService& Downloads() { return *downloads_; }
    const SimPorts& Ports() const { return ports_; }
    std::string HostPort(int port) const;
    std::string CaPem() const;

    // Makes an UpdateDeck program folder use this simulator: cacerts.pem, client.pem and the
    // host and CA settings of Settings.ini.
    bool PrepareAppFolder(const std::string& appDir, std::string& error) const;

  private:
    bool OpenAccounts(std::string& error);
    bool OpenSoapServices(std::string& error);
    bool StartDownloads(std::string& error);
    bool BindAll(std::string& error);
    void MountAll();
    bool Bind(httplib::Server& server, int requested, int& bound, const char* name,
              std::string& error);

    SimState state_;
    std::unique_ptr<SimCertificates> pki_;
    std::unique_ptr<httplib::Server> geo_;
    std::unique_ptr<httplib::SSLServer> china_;
    std::unique_ptr<httplib::SSLServer> global_;
    std::unique_ptr<httplib::Server> services_;
    std::unique_ptr<DownloadService> downloads_;
    std::unique_ptr<PlainHttpServer> downloadServer_;
    std::vector<std::thread> threads_;
    SimPorts ports_;
};

}  // namespace updatedeck::sim
