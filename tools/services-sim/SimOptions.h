#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SimCertificates.h"
#include "SimFaults.h"
#include "SoapSimService.h"

namespace updatedeck::sim {

struct SimAccountOption {
    std::string name;
    std::string password;
    std::string userId;
};

// The simulator's command line. Port 0 lets the system choose a free port.
struct SimOptions {
    std::string host = "127.0.0.1";
    int geoPort = 18080;       // plain HTTP: geolocation
    int chinaPort = 18441;     // HTTPS: configuration, China base, and the services
    int globalPort = 18442;    // HTTPS: configuration, global base, and the services
    int servicesPort = 18443;  // plain HTTP: the services (the fixed SOAP hosts)
    // plain HTTP: the package download service; -1: the port after the services port (18444),
    // or one the system chooses when the services port is 0
    int downloadPort = -1;
    std::string country = "France";
    bool countryMissing = false;
    std::string configVersion = "1.0.1";
    std::vector<std::pair<std::string, std::string>> extraUrls;
    std::vector<std::pair<std::string, Fault>> faults;
    std::vector<SimAccountOption> accounts;
    std::vector<std::string> takenNames;  // login name patterns account creation refuses
    std::string dataDir = "services-sim-data";
    std::string appDir;
    std::string keyPassword;  // of client.pem; from the program folder's settings when empty
    std::string readyFile;
    std::string namespaceUri = "http://services.updatedeck.invalid/";
    SoapSimFaultPlan soapFault;
    int soapLatencyMs = 0;
    std::vector<std::pair<std::string, int>> soapCodes;  // operation, result code
    TlsFault tlsFault = TlsFault::None;
    bool logRequests = false;  // a line on standard output for every request the servers take
    bool help = false;
};

// False with a reason for an unknown option or a malformed value.
bool ParseSimOptions(int argc, const char* const argv[], SimOptions& options, std::string& error);
const char* SimUsage();

}  // namespace updatedeck::sim
