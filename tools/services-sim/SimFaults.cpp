/*
 * Turns the text of a fault switch into a Fault, keeps one Fault per service name behind a mutex,
 * and spoils HTTP responses accordingly. Set stores a fault, Take copies it out for one request
 * and counts that request, and ApplyFault carries out the delay, drop, status and not-JSON kinds.
 * ApplyFault does not look at the code or at the members for package bodies, so those are left to
 * its caller.
 */
#include "SimFaults.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <sstream>
#include <thread>

namespace updatedeck::sim {
namespace {

// The whole text has to be the number: "12ms" stops before the end and is refused, as are a
// leading space, a plus sign and a number too large for the type. `value` may have changed even
// when the result is false.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// A kind that takes no value checks that none was given, so "short=1" falls through to the last
// branch and is refused.
bool ApplyKind(const std::string& kind, const std::string& value, Fault& fault) {
    if (kind == "notjson" && value.empty()) {
        fault.notJson = true;
    } else if (kind == "drop") {
        fault.drop = true;
        // A bare "drop" leaves dropAfter alone, normally at -1 for half-way. A negative number is
        // refused, so that marker cannot be typed in.
        return value.empty() || (ParseNumber(value, fault.dropAfter) && fault.dropAfter >= 0);
    } else if (kind == "short" && value.empty()) {
        fault.shortBody = true;
    } else if (kind == "damaged" && value.empty()) {
        fault.damaged = true;
    } else if (kind == "slow") {
        return ParseNumber(value, fault.slowMs) && fault.slowMs >= 0;
    } else if (kind == "times") {
        return ParseNumber(value, fault.times) && fault.times > 0;
    } else if (kind == "delay") {
        return ParseNumber(value, fault.delayMs) && fault.delayMs >= 0;
    } else if (kind == "status") {
        return ParseNumber(value, fault.status) && fault.status >= 100 && fault.status <= 599;
    } else if (kind == "code") {
        // Parsed into a local first, so that malformed text does not give the optional a value.
        long long code = 0;
        if (!ParseNumber(value, code)) {
            return false;
        }
        fault.code = code;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Replaces the whole earlier fault of the service, including what was left of its `times`.
void FaultSwitches::Set(const std::string& service, const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_[service] = fault;
}

// Only looks; unlike Take it uses up none of the fault's `times`.
Fault FaultSwitches::For(const std::string& service) const {
    std::lock_guard lock(mutex_);
    const auto found = faults_.find(service);
    return found == faults_.end() ? Fault{} : found->second;
}

Fault FaultSwitches::Take(const std::string& service) {
    std::lock_guard lock(mutex_);
    const auto found = faults_.find(service);
    if (found == faults_.end()) {
        return Fault{};
    }
    // Copied before the count goes down, as the entry may be erased. With times=2 the first call
    // leaves 1, the second erases the entry and the third gets an empty Fault; with 0 the entry
    // stays until Set or Clear.
    const Fault fault = found->second;
    if (fault.times > 0 && --found->second.times == 0) {
        faults_.erase(found);
    }
    return fault;
}

void FaultSwitches::Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

const std::vector<std::string>& KnownFaultServices() {
    static const std::vector<std::string> names = {"geo", "config", "login", "register",
                                                   "download"};
    return names;
}

// Kinds are added to what `fault` already holds, so a caller can build on an earlier switch. On
// failure the kinds before the bad one have already been applied.
bool ParseFaultSwitch(const std::string& text, std::string& service, Fault& fault,
                      std::string& error) {
    const std::size_t colon = text.find(':');
    service = text.substr(0, colon);
    const auto& known = KnownFaultServices();
    if (colon == std::string::npos ||
        std::find(known.begin(), known.end(), service) == known.end()) {
        error = "--fault " + text +
                ": expected SERVICE:KIND with a service of geo, config, login, register, download";
        return false;
    }
    std::stringstream kinds(text.substr(colon + 1));
    std::string item;
    while (std::getline(kinds, item, ',')) {
        const std::size_t equals = item.find('=');
        const std::string kind = item.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
        if (!ApplyKind(kind, value, fault)) {
            error = "--fault " + text + ": unknown or malformed kind '" + item + "'";
            return false;
        }
    }
    return true;
}

// When kinds are combined, drop wins over status and status over notJson.
bool ApplyFault(const Fault& fault, httplib::Response& response) {
    if (fault.delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    }
    if (fault.drop) {
        // Promises 64 bytes and sends 16. The next call comes with offset 16 and returns false,
        // which makes httplib give up on the remaining 48.
        response.set_content_provider(
            64, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write("{\"code\":0,\"msg\":", 16);
                    return true;
                }
                return false;  // the connection closes with the body unfinished
            });
        return true;
    }
    if (fault.status != 0) {
        response.status = fault.status;
        response.set_content("{\"code\":-1,\"msg\":\"fault\"}", "application/json");
        return true;
    }
    if (fault.notJson) {
        response.status = 200;
        response.set_content("<html><body>Service unavailable</body></html>", "text/html");
        return true;
    }
    return false;
}

}  // namespace updatedeck::sim
