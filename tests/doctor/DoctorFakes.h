/*
 * Replaces the machine, drives, network and system bus that the system check asks about with
 * values a test sets beforehand. The check calls the fakes through their interfaces, and they
 * answer from public members without touching the real host. FakeProbe also records the URLs it
 * was asked for, so a test can verify the traffic as well as the result. Set the members before
 * the check runs, since they are read at the time of each call.
 */
#pragma once

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "doctor/BusPresence.h"
#include "doctor/HostFacts.h"
#include "doctor/NetProbe.h"
#include "storage/RemovableDrives.h"

namespace updatedeck::testing {

// Files, volumes and the user as tables: a test run as root could open and write anything.
class FakeHost : public HostFacts {
  public:
    // A path that is not listed gives a default FileOwnership, so a test lists just the paths that
    // matter. Volume() does the same.
    FileOwnership Ownership(const std::string& path) const override {
        const auto found = owners.find(path);
        return found == owners.end() ? FileOwnership{} : found->second;
    }
    // Access depends on this set alone; the mode and owner in owners have no influence, so a test
    // must keep the two consistent.
    bool CanReadWrite(const std::string& path) const override { return openable.count(path) > 0; }
    bool Exists(const std::string& path) const override { return existing.count(path) > 0; }
    VolumeState Volume(const std::string& folder) const override {
        const auto found = volumes.find(folder);
        return found == volumes.end() ? VolumeState{} : found->second;
    }
    UserIdentity User() const override { return user; }

    std::map<std::string, FileOwnership> owners;
    std::set<std::string> openable;
    std::set<std::string> existing;
    std::map<std::string, VolumeState> volumes;
    UserIdentity user{1000, "tech", {1000}};
};

class FakeDrives : public DriveList {
  public:
    DriveListResult FindRemovableDrives() const override { return result; }
    DriveListResult result{true, {}, {}};
};

// Every request and connection answers at once, as `replies` and `connects` say by URL; a URL
// not listed is reached with status 200, `date` and `body`.
class FakeProbe : public NetProbe {
  public:
    ProbeReply Request(const FormRequest& request) override {
        // The URL is recorded before the lookup, so failing requests count too.
        requests.push_back(request.url);
        const auto found = replies.find(request.url);
        return found != replies.end() ? found->second : Good(body);
    }
    ProbeReply Connect(const std::string& url) override {
        connected.push_back(url);
        const auto found = connects.find(url);
        return found != connects.end() ? found->second : Good({});
    }
    // Date is copied at the time of the call, so a change to it affects later default answers but
    // not replies already stored.
    ProbeReply Good(std::string text) const {
        ProbeReply reply;
        reply.outcome = ProbeOutcome::Reached;
        reply.status = 200;
        reply.date = date;
        reply.body = std::move(text);
        reply.elapsedMs = 12;
        return reply;
    }

    std::string date;
    std::string body;
    std::map<std::string, ProbeReply> replies;
    std::map<std::string, ProbeReply> connects;
    std::vector<std::string> requests;
    std::vector<std::string> connected;
};

class FakeBus : public BusPresence {
  public:
    bool SystemBus() const override { return bus; }
    bool Logind() const override { return logind; }
    bool bus = true;
    bool logind = true;
};

// An HTTP date ("Sun, 14 Dec 2026 22:00:00 GMT") of a moment.
inline std::string HttpDate(std::time_t when) {
    std::tm parts{};
    // HTTP dates are in UTC, hence gmtime_r and not localtime_r. HttpDate(0) gives "Thu, 01 Jan
    // 1970 00:00:00 GMT", 29 characters, well within the buffer.
    gmtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

}  // namespace updatedeck::testing
