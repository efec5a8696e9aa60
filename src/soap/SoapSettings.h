#pragma once

#include <string>

#include "app/AppSettings.h"

namespace updatedeck {

// What every SOAP call context is set up with. Filled from the settings and the program folder
// by the caller; tests shorten the time-outs.
struct SoapSettings {
    std::string namespaceUri;
    std::string productHost;      // host[:port] of the default endpoint list and the fixed refresh
    std::string accountHost;      // host[:port] of the account entries of the default list
    std::string certificateFile;  // client certificate and key
    std::string keyPassword;
    std::string caFile;
    int timeoutSeconds = 60;  // connect, send and receive alike
    // A reply larger than this is refused before it is held; one slower than the low speed over
    // its window, or longer than the total time, is ended as a time-out.
    long long maxMessageBytes = 16LL * 1024 * 1024;
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 60;
    long totalSeconds = 120;
};

// client.pem and cacerts.pem are looked for in the program folder.
SoapSettings MakeSoapSettings(const AppSettings& settings, const std::string& appDir);

}  // namespace updatedeck
