#include "NetworkCheck.h"

#include <curl/curl.h>

#include <cstdlib>
#include <set>

#include "net/HttpUrl.h"
#include "net/JsonText.h"
#include "net/UrlTable.h"

namespace updatedeck {
namespace {

constexpr const char* kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                           "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

std::string Milliseconds(long ms) {
    return std::to_string(ms);
}

std::string HostOf(const std::string& url) {
    const auto parts = SplitHttpUrl(url);
    return parts ? parts->host + ":" + std::to_string(parts->port) : url;
}

// "1 h 5 min", "7 min", "42 s": how far apart two clocks are.
std::string Span(long seconds) {
    // Division drops the remainder: 3900 s gives "1 h 5 min" and 119 s gives "1 min". The caller
    // passes a distance, never a negative number.
    if (seconds >= 3600) {
        return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) +
               " min";
    }
    return seconds >= 60 ? std::to_string(seconds / 60) + " min" : std::to_string(seconds) + " s";
}

std::vector<std::string> UrlsOfAnswer(const std::string& body) {
    std::vector<std::string> urls;
    const auto answer = ParseJsonReply(body);
    // data is tested for an object before urls is looked up in it, since JsonCpp allows a lookup
    // by name only on an object or null. An answer of another shape gives an empty list, which
    // sends TableUrls to the saved file.
    if (!answer || !(*answer)["data"].isObject() || !(*answer)["data"]["urls"].isArray()) {
        return urls;
    }
    for (const Json::Value& entry : (*answer)["data"]["urls"]) {
        urls.push_back(JsonText(entry, "value"));
    }
    return urls;
}

}  // namespace

NetworkCheck::NetworkCheck(NetProbe& probe, NetworkCheckSetup setup, const DoctorTexts& texts)
    : probe_(probe), setup_(std::move(setup)), texts_(texts) {}

// The findings gather in report_, which is not cleared, so one object serves one run.
DoctorReport NetworkCheck::Run() {
    CheckProxy();
    const std::string country = CheckGeolocation();
    const bool china = UsesChinaBase(country);
    CheckConfigBase("China", setup_.hosts.configHostChina, china);
    CheckConfigBase("global", setup_.hosts.configHostGlobal, !china);
    CheckClock();
    CheckHosts();
    return report_;
}

void NetworkCheck::CheckProxy() {
    std::string names;
    for (const char* name : kProxyVariables) {
        const auto value = setup_.environment(name);
        if (value && !value->empty()) {
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
    }
    // One decision, for https to the China configuration host, stands for the whole finding. The
    // route can be direct although variables are set, for example when no_proxy covers the host;
    // the names are then shown all the same.
    const ProxyDecision https =
        ProxyChoice(setup_.environment)
            .For("https", HostOf("https://" + setup_.hosts.configHostChina));
    if (https.route == ProxyRoute::Unusable) {
        report_.Add({"network.proxy",
                     {},
                     DoctorStatus::Fail,
                     texts_.Get("ProxyUnusable", {https.variable}),
                     texts_.Get("FixProxy", {https.variable})});
        return;
    }
    std::string finding = names.empty() ? texts_.Get("ProxyNone")
                          : https.route == ProxyRoute::ThroughProxy
                              ? texts_.Get("ProxyThrough", {names, https.server.Described()})
                              : texts_.Get("ProxyDirect", {names});
    report_.Add({"network.proxy", {}, DoctorStatus::Ok, finding, {}});
}

std::string NetworkCheck::CheckGeolocation() {
    const FormRequest request = GeoLookupRequest(setup_.hosts.geoHost);
    const ProbeReply reply = probe_.Request(request);
    // Noted before the status is judged: the Date of an error reply serves the clock check just as
    // well.
    NoteDate(reply);
    // Reached covers replies with any status, so 200 is tested as well. A failure only warns: the
    // empty country goes to UsesChinaBase and the run carries on with the base it picks.
    if (reply.outcome != ProbeOutcome::Reached || reply.status != 200) {
        report_.Add(Unreached("network.geolocation", request.url, setup_.hosts.geoHost, reply,
                              DoctorStatus::Warn));
        return {};
    }
    const auto answer = ParseJsonReply(reply.body);
    const std::string country = answer ? JsonText(*answer, "country") : std::string();
    report_.Add({"network.geolocation",
                 request.url,
                 DoctorStatus::Ok,
                 texts_.Get("Reached", {Milliseconds(reply.elapsedMs)}) + " " +
                     texts_.Get("Country", {country.empty() ? "?" : country}),
                 {}});
    return country;
}

void NetworkCheck::CheckConfigBase(const std::string& name, const std::string& host, bool inUse) {
    const ProbeReply reply = probe_.Request(UrlTableRequest(host));
    NoteDate(reply);
    const std::string id = "network.config." + (name == "China" ? std::string("china") : "global");
    const std::string subject = "https://" + host;
    // The base not in use matters only when the geolocation answer changes.
    const DoctorStatus bad = inUse ? DoctorStatus::Fail : DoctorStatus::Warn;
    if (reply.outcome != ProbeOutcome::Reached || reply.status != 200) {
        report_.Add(Unreached(id, subject, host, reply, bad));
        return;
    }
    if (inUse) {
        tableBody_ = reply.body;
    }
    std::string finding = texts_.Get("ReachedTls", {Milliseconds(reply.elapsedMs)});
    if (inUse) {
        finding += ' ';
        finding += texts_.Get("BaseInUse");
    }
    report_.Add({id, subject, DoctorStatus::Ok, finding, {}});
}

void NetworkCheck::NoteDate(const ProbeReply& reply) {
    // The geolocation reply comes first, so the dates of the configuration bases count only when
    // it had none.
    if (date_.empty() && !reply.date.empty()) {
        date_ = reply.date;
    }
}

void NetworkCheck::CheckClock() {
    // -1 covers both cases without a usable time: no Date seen, and one that curl_getdate cannot
    // parse. The finding is then OK, since nothing speaks against the clock.
    const time_t theirs = date_.empty() ? -1 : curl_getdate(date_.c_str(), nullptr);
    if (theirs < 0) {
        report_.Add({"network.clock", {}, DoctorStatus::Ok, texts_.Get("ClockNotCompared"), {}});
        return;
    }
    // Positive means that this computer is ahead. Time spent on probes since the Date arrived
    // counts as lead too. A distance of 300 s still agrees, while 301 s warns and is shown as "5
    // min".
    const long off = static_cast<long>(setup_.now() - theirs);
    const long distance = std::labs(off);
    if (distance > kClockToleranceSeconds) {
        report_.Add({"network.clock",
                     {},
                     DoctorStatus::Warn,
                     texts_.Get(off > 0 ? "ClockAhead" : "ClockBehind", {Span(distance), date_}),
                     texts_.Get("FixClock")});
        return;
    }
    report_.Add(
        {"network.clock", {}, DoctorStatus::Ok, texts_.Get("ClockAgrees", {Span(distance)}), {}});
}

std::vector<std::string> NetworkCheck::TableUrls() const {
    std::vector<std::string> urls = UrlsOfAnswer(tableBody_);
    // The saved table is read only when the answer gave no entry at all. The fixed hosts are added
    // either way.
    if (urls.empty() && !setup_.urlTableFile.empty()) {
        UrlTable table;
        table.Load(setup_.urlTableFile);
        urls = table.Values();
    }
    for (const std::string& host : setup_.fixedHosts) {
        urls.push_back("http://" + host + "/");
    }
    return urls;
}

// One connection per scheme, host and port, however many entries share it.
void NetworkCheck::CheckHosts() {
    std::set<std::string> seen;
    for (const std::string& url : TableUrls()) {
        const auto parts = SplitHttpUrl(url);
        // An empty or malformed entry names no host to connect to and is passed over without a
        // finding.
        if (!parts) {
            continue;
        }
        const std::string scheme = parts->tls ? "https" : "http";
        const std::string base = scheme + "://" + parts->host + ":" + std::to_string(parts->port);
        // insert reports false for a base already there: two https entries on the same host and
        // port that differ only in path share one connection and one finding.
        if (!seen.insert(base).second) {
            continue;
        }
        const ProbeReply reply = probe_.Connect(base + "/");
        if (reply.outcome != ProbeOutcome::Reached) {
            report_.Add(Unreached("network.host", base, parts->host, reply, DoctorStatus::Fail));
            continue;
        }
        const std::string key = parts->tls ? "ReachedTls" : "Reached";
        report_.Add({"network.host",
                     base,
                     DoctorStatus::Ok,
                     texts_.Get(key, {Milliseconds(reply.elapsedMs)}),
                     {}});
    }
    // Empty only if no entry, from the table or the fixed hosts, could be split into its parts.
    if (seen.empty()) {
        report_.Add({"network.host",
                     {},
                     DoctorStatus::Warn,
                     texts_.Get("NoUrlTable"),
                     texts_.Get("FixNoUrlTable")});
    }
}

DoctorFinding NetworkCheck::Unreached(std::string id, std::string subject, const std::string& host,
                                      const ProbeReply& reply, DoctorStatus status) const {
    DoctorFinding finding{std::move(id), std::move(subject), status, {}, {}};
    switch (reply.outcome) {
        case ProbeOutcome::CertificateRefused:
            finding.finding = texts_.Get("CertificateRefused", {reply.error});
            finding.fix = texts_.Get("FixCertificate", {host});
            break;
        // Only the two request checks get here, with a status other than 200; CheckHosts calls
        // this for failed connections alone.
        case ProbeOutcome::Reached:
            finding.finding = texts_.Get("HttpStatus", {std::to_string(reply.status)});
            finding.fix = texts_.Get("FixService");
            break;
        case ProbeOutcome::NoConnection:
        case ProbeOutcome::Failed:
            finding.finding = texts_.Get("NotReached", {reply.error});
            finding.fix = texts_.Get("FixNetwork", {host});
            break;
    }
    return finding;
}

}  // namespace updatedeck
