#include "SimOptions.h"

#include <chrono>
#include <cstdlib>

#include <charconv>
#include <functional>
#include <map>

namespace updatedeck::sim {
namespace {

// Accepts 0 to 65535 with nothing before or after the digits. The range is checked after
// from_chars has stored the number, so "70000" gives false with `port` already changed; after a
// failure the options are not to be used.
bool ParsePort(const std::string& text, int& port) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, port);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && port >= 0 &&
           port <= 65535;
}

// Splits at the first two colons, so a name or password cannot contain one, while anything after
// the second belongs to the user id. The name and the password must not be empty.
bool ParseAccount(const std::string& text, SimAccountOption& extra) {
    const std::size_t first = text.find(':');
    if (first == std::string::npos || first == 0) {
        return false;
    }
    extra.name = text.substr(0, first);
    const std::size_t second = text.find(':', first + 1);
    // For "name:secret:20005" the colons are at 4 and 11, and 11 - 4 - 1 gives the six characters
    // of "secret". Without a second colon `second` is npos, the count becomes huge and substr
    // stops at the end of the text.
    extra.password = text.substr(first + 1, second - first - 1);
    // An id left out becomes an empty string, which SimAccounts::Add takes as a request for the
    // next free number.
    extra.userId = second == std::string::npos ? "" : text.substr(second + 1);
    return !extra.password.empty();
}

// "delay:1500", "fault", "errorcode", "errorcode-ns", "noreturn", "soap12", "header",
// "serverfault", "serverfault-nodetail", "emptyfault"; "OPERATION=KIND" for one operation only.
bool ParseSoapFault(const std::string& given, SoapSimFaultPlan& plan) {
    const std::size_t equals = given.find('=');
    plan.operation = equals == std::string::npos ? "" : given.substr(0, equals);
    const std::string text = equals == std::string::npos ? given : given.substr(equals + 1);
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : text.substr(colon + 1);
    static const std::pair<const char*, SoapSimFault> kinds[] = {
        {"delay", SoapSimFault::Delay},
        {"fault", SoapSimFault::Fault},
        {"serverfault", SoapSimFault::ServerFault},
        {"serverfault-nodetail", SoapSimFault::ServerFaultNoDetail},
        {"emptyfault", SoapSimFault::EmptyFaultString},
        {"errorcode", SoapSimFault::ErrorCodeFault},
        {"errorcode-ns", SoapSimFault::ErrorCodeFaultWithNs},
        {"noreturn", SoapSimFault::NoReturn},
        {"soap12", SoapSimFault::Soap12},
        {"header", SoapSimFault::WithHeader}};
    for (const auto& [name, fault] : kinds) {
        if (kind == name) {
            plan.fault = fault;
            if (fault == SoapSimFault::Delay) {
                char* end = nullptr;
                const long ms = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || ms < 0) {
                    return false;
                }
                plan.delay = std::chrono::milliseconds(ms);
            }
            return fault == SoapSimFault::Delay || value.empty();
        }
    }
    return false;
}

// Has no upper limit but that of int: from_chars reports a larger number as out of range, and the
// text is refused.
bool ParseCount(const std::string& text, int& count) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, count);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && count >= 0;
}

bool ParseUrl(const std::string& text, std::pair<std::string, std::string>& entry) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        return false;
    }
    entry = {text.substr(0, equals), text.substr(equals + 1)};
    return true;
}

using ValueOption = std::function<bool(SimOptions&, const std::string&, std::string&)>;

// The table is built on the first call and shared by later ones. Each entry gets the options, the
// value and the error text, and returns false to refuse the value. Only --fault writes a reason of
// its own; the other entries leave the text empty, and ParseSimOptions then reports a malformed
// value. Several entries store first and check afterwards, which is harmless as long as a failed
// parse ends the use of the options.
const std::map<std::string, ValueOption>& ValueOptions() {
    static const std::map<std::string, ValueOption> options = {
        {"--host",
         [](SimOptions& o, const std::string& v, std::string&) {
             o.host = v;
             return !v.empty();
         }},
        {"--geo-port",
         [](SimOptions& o, const std::string& v, std::string&) { return ParsePort(v, o.geoPort); }},
        {"--china-port", [](SimOptions& o, const std::string& v,
                            std::string&) { return ParsePort(v, o.chinaPort); }},
        {"--global-port", [](SimOptions& o, const std::string& v,
                             std::string&) { return ParsePort(v, o.globalPort); }},
        {"--services-port", [](SimOptions& o, const std::string& v,
                               std::string&) { return ParsePort(v, o.servicesPort); }},
        {"--download-port", [](SimOptions& o, const std::string& v,
                               std::string&) { return ParsePort(v, o.downloadPort); }},
        {"--country",
         [](SimOptions& o, const std::string& v, std::string&) {
             // Any text passes, even an empty one. Leaving the member out of the answer is a
             // separate switch, --no-country.
             o.country = v;
             return true;
         }},
        {"--config-version",
         [](SimOptions& o, const std::string& v, std::string&) {
             o.configVersion = v;
             return true;
         }},
        {"--data-dir",
         [](SimOptions& o, const std::string& v, std::string&) {
             o.dataDir = v;
             return !v.empty();
         }},
        {"--app-dir",
         [](SimOptions& o, const std::string& v, std::string&) {
             o.appDir = v;
             return !v.empty();
         }},
        {"--key-password",
         [](SimOptions& o, const std::string& v, std::string&) {
             o.keyPassword = v;
             return !v.empty();
         }},
        {"--ready-file",
         [](SimOptions& o, const std::string& v, std::string&) {
             o.readyFile = v;
             return !v.empty();
         }},
        {"--namespace",
         [](SimOptions& o, const std::string& v, std::string&) {
             o.namespaceUri = v;
             return !v.empty();
         }},
        {"--soap-fault", [](SimOptions& o, const std::string& v,
                            std::string&) { return ParseSoapFault(v, o.soapFault); }},
        {"--soap-latency", [](SimOptions& o, const std::string& v,
                              std::string&) { return ParseCount(v, o.soapLatencyMs); }},
        {"--soap-code",
         [](SimOptions& o, const std::string& v, std::string&) {
             // "queryLatestPublicSofts=405" is split into the operation and "405", and the second
             // part must then be a whole number of 0 or more. Both steps work on locals, so a
             // refused value adds nothing to the list.
             std::pair<std::string, std::string> entry;
             int code = 0;
             if (!ParseUrl(v, entry) || !ParseCount(entry.second, code)) {
                 return false;
             }
             o.soapCodes.emplace_back(entry.first, code);
             return true;
         }},
        {"--tls-fault", [](SimOptions& o, const std::string& v,
                           std::string&) { return ParseTlsFault(v, o.tlsFault); }},
        {"--url",
         [](SimOptions& o, const std::string& v, std::string&) {
             std::pair<std::string, std::string> entry;
             if (!ParseUrl(v, entry)) {
                 return false;
             }
             // Entries pile up in the order given, and a key that comes twice is kept twice here.
             o.extraUrls.push_back(entry);
             return true;
         }},
        {"--account",
         [](SimOptions& o, const std::string& v, std::string&) {
             // A fresh local for each option, so that no part of an earlier account carries over
             // and a malformed one never reaches the list.
             SimAccountOption extra;
             if (!ParseAccount(v, extra)) {
                 return false;
             }
             o.accounts.push_back(extra);
             return true;
         }},
        {"--taken",
         [](SimOptions& o, const std::string& v, std::string&) {
             o.takenNames.push_back(v);
             return !v.empty();
         }},
        {"--fault",
         [](SimOptions& o, const std::string& v, std::string& error) {
             std::string service;
             Fault fault;
             // Starts from what earlier switches set for the same service, so that kinds given
             // separately combine. There is no break, so the last match wins, and that one already
             // holds the sum of those before it. After "login:delay=500", the switch
             // "login:status=503" gives a fault with both.
             for (const auto& [name, earlier] : o.faults) {
                 if (name == v.substr(0, v.find(':'))) {
                     fault = earlier;
                 }
             }
             if (!ParseFaultSwitch(v, service, fault, error)) {
                 return false;
             }
             // The earlier entry stays in the list, so a service may appear several times with the
             // last entry the complete one. Entries must therefore be applied in order, each
             // replacing the one before, as FaultSwitches::Set does.
             o.faults.emplace_back(service, fault);
             return true;
         }},
    };
    return options;
}

}  // namespace

// Starts at 1 because argv[0] is the program's name. `error` has to be empty on entry, as text
// already in it would be taken for the reason an option gave.
bool ParseSimOptions(int argc, const char* const argv[], SimOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-h" || word == "--help") {
            // Help does not end the loop: the words after it are still checked, and a bad one
            // still makes the result false.
            options.help = true;
            continue;
        }
        if (word == "--no-country") {
            options.countryMissing = true;
            continue;
        }
        if (word == "--log-requests") {
            options.logRequests = true;
            continue;
        }
        const auto found = ValueOptions().find(word);
        if (found == ValueOptions().end()) {
            error = "unknown option " + word + " (see --help)";
            return false;
        }
        // Tested before the index moves on, so the loop never reads past the last argument.
        if (i + 1 >= argc) {
            error = word + " needs a value";
            return false;
        }
        // The next word is the value whatever it looks like, even with dashes in front: "--country
        // --no-country" stores "--no-country" as the country and does not set the flag. Moving the
        // index here keeps the loop from reading the value as an option.
        const std::string value = argv[++i];
        if (!found->second(options, value, error)) {
            // A reason from the option itself, such as the one ParseFaultSwitch gives, says more
            // than the general text and is kept.
            if (error.empty()) {
                error = word + ": malformed value '" + value + "'";
            }
            return false;
        }
    }
    return true;
}

// The text is fixed, and nothing ties it to the code. The defaults, the demo account, the service
// names and the fault kinds are written out by hand, so a change to SimOptions, SimAccounts,
// KnownFaultServices or one of the parsers has to be repeated here. Being a raw string, it is
// printed with exactly the line breaks and spaces it has in the source.
const char* SimUsage() {
    return R"(Usage: updatedeck-services-sim [OPTIONS]

Simulates the maker's web services on loopback for UpdateDeck: the geolocation service, the
configuration service (China and global bases, HTTPS), the account login and account creation,
and the SOAP services, answering from the catalogue in the data folder.
It runs until it is interrupted (Ctrl+C or SIGTERM).

Servers (port 0 lets the system choose a free port):
  --host ADDR            address to listen on (default 127.0.0.1)
  --geo-port N           geolocation, plain HTTP, GET /json (default 18080)
  --china-port N         configuration China base, HTTPS, and the services (default 18441)
  --global-port N        configuration global base, HTTPS, and the services (default 18442)
  --services-port N      the services over plain HTTP (default 18443)
  --download-port N      the package download service over plain HTTP (default: the
                         services port + 1, 18444; any free port when that one is 0)

Answers:
  --country NAME         country of the geolocation answer (default France; China picks the
                         China base, any other name the global base)
  --no-country           leave the country member out of the geolocation answer
  --config-version TEXT  configuration version of the URL table answer (default 1.0.1)
  --url KEY=VALUE        add an entry to the URL table answer (repeatable; the key as the
                         service spells it)
  --account NAME:PASSWORD[:USERID]
                         add an account (repeatable); the demo account demo/demo1234 exists
                         when the data folder has no accounts file yet
  --taken PATTERN        account creation answers "name taken" for every login name that
                         matches PATTERN (* any run, ? one character; repeatable), e.g.
                         Qinu978190000653 and 'Qinu978190000653?' for the base name and the
                         26 one-letter names, 'Qinu978190000653*' for all 703

Folders:
  --data-dir DIR         the simulator's data folder: accounts.json, and the catalogue of
                         the SOAP services (accounts.ini, catalogue.ini; a demo catalogue is
                         written when there is none) (default ./services-sim-data)
  --app-dir DIR          prepare this UpdateDeck program folder for the simulator: writes the
                         CA as cacerts.pem, a client certificate as client.pem, and points
                         Settings.ini ([Network] hosts and CaFile, [Soap] hosts) at these servers
  --key-password TEXT    pass phrase of client.pem's key (default: [Soap] KeyPassword of the
                         program folder's settings, else kilnfrog)
  --ready-file FILE      once every server listens, write the ports there (name=port lines)

SOAP services (user, product, diagnostic and public software, version history):
  --namespace URI        the services' namespace ([Soap] Namespace of the program; default
                         http://services.updatedeck.invalid/)
  --soap-fault [OP=]KIND[:MS]
                         every SOAP answer (or operation OP's only) misbehaves: delay:MS
                         (answer after MS ms), fault, serverfault (a .NET service's fault with
                         detail), serverfault-nodetail, emptyfault (empty faultstring),
                         errorcode (fault code errorcode:000000, prefix undeclared),
                         errorcode-ns (the same, prefix declared), noreturn, soap12, header
  --soap-latency MS      every SOAP answer waits MS milliseconds first, like a distant service
  --soap-code OP=CODE    operation OP answers only result code CODE (repeatable), e.g.
                         queryLatestPublicSofts=405 or =500, getRegisteredProductsForSlate=662

Faults (repeatable; kinds of one service combine):
  --fault SERVICE:KIND[=VALUE][,KIND...]
                         SERVICE is geo, config, login, register or download; KIND is one of
                         delay=MS     answer after MS milliseconds
                         status=CODE  answer with this HTTP status
                         notjson      answer 200 with a body that is not JSON
                         drop         send part of the answer, then close the connection
                         drop=BYTES   (download) drop after BYTES bytes of the package body
                         code=N       answer with "code" N instead of the normal code
                         short        (download) promise the package, send part, close
                         damaged      (download) send the package with one byte changed
                         slow=MS      (download) pause MS ms after every 64 KiB
                         times=N      the fault holds for the next N requests only
  --tls-fault KIND       the HTTPS servers present a certificate a client must refuse:
                         other-ca (issued by another CA than cacerts.pem), wrong-host
                         (issued for wrong-host.invalid) or expired (ended yesterday)
  --log-requests         print a line for every request the geolocation, HTTPS and
                         services servers take ("request: SERVER METHOD PATH")
  -h, --help             show this help

Accounts: login answers code 0, 100011 for an unknown name and 100001 for a wrong password;
account creation answers code 0, 1024 for a taken name and 1001 with a debug_msg for a
missing name, password or e-mail address.
)";
}

}  // namespace updatedeck::sim
