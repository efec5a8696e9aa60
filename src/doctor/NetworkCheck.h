#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "DoctorReport.h"
#include "DoctorTexts.h"
#include "NetProbe.h"
#include "ProxyChoice.h"
#include "net/EndpointDiscovery.h"

namespace updatedeck {

struct NetworkCheckSetup {
    DiscoveryHosts hosts;
    // Services the program reaches besides those of the URL table (the fixed SOAP hosts),
    // host[:port] over http.
    std::vector<std::string> fixedHosts;
    // The URL table an earlier discovery left, read when the configuration base gives none.
    std::string urlTableFile;
    ProxyChoice::Environment environment = ProxyChoice::ProcessEnvironment;
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

// How far the clock may be from the services' before certificates and signed requests are at
// risk.
inline constexpr long kClockToleranceSeconds = 5 * 60;

// The way to the services: the proxy in effect, the geolocation service and both configuration
// bases (time taken, TLS verified), this computer's clock against the services' Date header,
// and a TCP connection (with the TLS handshake for https) to every host of the URL table. It
// sends discovery's requests and opens connections; it never signs in.
class NetworkCheck {
  public:
    NetworkCheck(NetProbe& probe, NetworkCheckSetup setup, const DoctorTexts& texts);
    DoctorReport Run();

  private:
    void CheckProxy();
    std::string CheckGeolocation();
    void CheckConfigBase(const std::string& name, const std::string& host, bool inUse);
    void CheckClock();
    void CheckHosts();
    void NoteDate(const ProbeReply& reply);
    DoctorFinding Unreached(std::string id, std::string subject, const std::string& host,
                            const ProbeReply& reply, DoctorStatus status) const;
    std::vector<std::string> TableUrls() const;

    NetProbe& probe_;
    NetworkCheckSetup setup_;
    const DoctorTexts& texts_;
    DoctorReport report_;
    std::string date_;
    std::string tableBody_;  // the configuration answer of the base in use
};

}  // namespace updatedeck
