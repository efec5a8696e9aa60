#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "PlainHttpServer.h"
#include "SimState.h"
#include "SoapSimCatalogue.h"

namespace updatedeck::sim {

// The package download service. It checks a request as the maker's service does (the form's
// cc, serialNo and versionDetailId; the "cc" header naming the same account; "sign" made with
// that account's login token; the serial number owned by the account) and answers with the
// version's package: a real zip file from the data folder's "packages" folder, built from the
// catalogue the first time it is asked for. Ranges are served for resumed downloads; the
// "download" faults make it misbehave.
class DownloadService {
  public:
    DownloadService(SimState& state, std::string dataDir);

    void Handle(const PlainRequest& request, PlainReply& reply);

    // The package file of a version, built when missing; empty with a reason on failure.
    std::string PackageFile(const SoapSimVersion& version, std::string& fileName,
                            std::string& error);

  private:
    std::optional<std::string> CheckRequest(const PlainRequest& request,
                                            const SoapSimVersion*& version);
    void Serve(const PlainRequest& request, PlainReply& reply, const std::string& path,
               const std::string& fileName, const Fault& fault);

    SimState& state_;
    std::string dataDir_;
    SoapSimCatalogue catalogue_;
    std::mutex buildMutex_;
};

// The form fields of a BareNames multipart body ("--******" parts with bare field names).
std::map<std::string, std::string> ParseBareNamesForm(const std::string& body);

}  // namespace updatedeck::sim
