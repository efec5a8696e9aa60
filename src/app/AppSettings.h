#pragma once

#include <string>

#include "ProgramFiles.h"

namespace updatedeck {

// The implementer's settings, from Settings.ini in the program folder. A missing file or key
// gives the default below, which points the program at the bundled simulators.
struct AppSettings {
    struct Network {
        std::string geoHost = "127.0.0.1:18080";
        std::string configHostChina = "127.0.0.1:18441";
        std::string configHostGlobal = "127.0.0.1:18442";
        std::string caFile;
        // Bounds on what a peer can make the program hold or wait for: the size of a JSON
        // answer and of a SOAP message, the slowest transfer kept going (bytes per second over
        // the given seconds) and the longest a text request may take. The package download has
        // no total limit, only the low-speed one.
        long long maxTextReplyBytes = 4LL * 1024 * 1024;
        long long maxSoapMessageBytes = 16LL * 1024 * 1024;
        long lowSpeedBytesPerSecond = 1024;
        long lowSpeedSeconds = 60;
        long textRequestSeconds = 120;
        // Lets the account password go over plain http: for test set-ups that have no TLS.
        bool allowPlainHttp = false;
    } network;
    struct Soap {
        std::string namespaceUri = "http://services.updatedeck.invalid/";
        std::string productHost = "127.0.0.1:18443";
        std::string accountHost = "127.0.0.1:18443";
        std::string keyPassword = "kilnfrog";
    } soap;
    struct Account {
        std::string operatorEmail = "operator@updatedeck.invalid";
    } account;
    struct Text {
        std::string codePage = "UTF-8";
    } text;
    struct Device {
        std::string sysRoot = "/sys";
        std::string devRoot = "/dev";
        std::string mountInfo = "/proc/self/mountinfo";
    } device;
    struct Store {
        // Room for the packages kept after a download; 0 keeps none.
        unsigned long long maxBytes = 2ULL * 1024 * 1024 * 1024;
    } store;
};

AppSettings LoadAppSettings(const std::string& appDir);

}  // namespace updatedeck
