#pragma once

#include <string>
#include <vector>

#include "FakeCatalogueService.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/RecordedList.h"
#include "support/RecordingMessageSink.h"
#include "support/TempDir.h"

namespace updatedeck::testing {

// A history of one software: versions newest first, each with its detail id.
SoapResult<SlateSoftListResult> History(int softId, const std::string& name,
                                        std::vector<std::pair<std::string, int>> versions,
                                        const std::string& packageId = "");

// A program folder with working folders, the fake services and a list in memory.
class CatalogueFixture {
  public:
    CatalogueFixture();

    CatalogueSession Session(const std::string& serial, int inFlight = 1) const;
    CatalogueQueries Queries(const std::string& serial, int inFlight = 1);
    // A list load with radio `radio` checked, showing the installed versions of `target`.
    CatalogueOutcome Load(const std::string& serial, VariantRadio radio, int inFlight = 1,
                          const SignedInTarget& target = {});
    // Rows as "name|version|installed|date".
    std::vector<std::string> Rows() const;
    std::string CacheFile(int lanId) const;

    TempDir dir;
    FakeCatalogueService soap;
    RecordingMessageSink messages;
    CatalogueModel model;
    RecordedList list;
};

}  // namespace updatedeck::testing
