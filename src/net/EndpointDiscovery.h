#pragma once

#include <string>

#include "HttpTransport.h"
#include "UrlTable.h"

namespace updatedeck {

// Where the geolocation service and the two configuration bases are: host[:port] each.
struct DiscoveryHosts {
    std::string geoHost;
    std::string configHostChina;
    std::string configHostGlobal;
};

// Finds the service endpoints at start: the geolocation answer picks the China or the global
// configuration base, whose URL table is written to UrlXiaFa.ini in the program folder and
// loaded from there. No table of an earlier run is ever reused.
class EndpointDiscovery {
  public:
    EndpointDiscovery(HttpTransport& transport, std::string appDir, DiscoveryHosts hosts);

    // Deletes UrlXiaFa.ini, fetches it afresh and loads it into `table`, whatever the fetch gave.
    void DiscoverEndpoints(UrlTable& table);
    // The country of the geolocation answer (narrow text), empty on any failure.
    std::string LookupCountry();
    // True when the configuration service answered with status 200, whatever the content.
    bool FetchUrlTable();
    void LoadUrlTable(UrlTable& table) const;

    std::string UrlTablePath() const;
    // Why the configuration service could not be reached by the last fetch (a refused
    // certificate, say); empty when it answered.
    const std::string& Failure() const { return failure_; }

  private:
    HttpTransport& transport_;
    std::string appDir_;
    DiscoveryHosts hosts_;
    std::string failure_;
};

// The two requests of discovery, for whoever needs to send them as discovery does: the
// geolocation lookup, and the URL table's request to one configuration base (host[:port]).
FormRequest GeoLookupRequest(const std::string& geoHost);
FormRequest UrlTableRequest(const std::string& configHost);

// The configuration base discovery takes for a geolocation answer's country: China's for
// China and for no answer, the global one otherwise.
bool UsesChinaBase(const std::string& country);

// The configuration service's key with ".", then " ", then "*" turned into "_".
std::string RewriteUrlKey(std::string key);

}  // namespace updatedeck
