#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "PackageFetcher.h"

namespace updatedeck {

// A package cut off half-way keeps its ".part" file from one run to the next, with a small note
// beside it that says what it is a part of: the scanner it was signed for, the version detail id
// and what the server announced (its validator and whole length). Only a part whose note matches
// the request about to be sent is continued; the bytes received are the part file's own size.
class PartialPackageFile {
  public:
    explicit PartialPackageFile(std::string folder) : folder_(std::move(folder)) {}

    // The note of a part worth continuing; false when it cannot be written (the part then
    // serves this run only).
    bool Save(const PartialPackage& partial) const;

    // The part left for this scanner and version detail id, when one can be continued.
    std::optional<PartialPackage> Find(const std::string& serialNo,
                                       const std::string& versionDetailId) const;

    // The part of `fileName` and its note.
    void Remove(const std::string& fileName) const;

    // Every part and note but those `keep` accepts; a part without a readable note goes.
    void RemoveAllBut(const std::function<bool(const PartialPackage&)>& keep) const;

    std::string PartPath(const std::string& fileName) const;
    std::string NotePath(const std::string& fileName) const;

  private:
    std::optional<PartialPackage> Read(const std::string& fileName) const;

    std::string folder_;
};

// Whether `name` is a part file or the note of one, which a new run keeps for the moment.
bool IsPartialPackageName(const std::string& name);

}  // namespace updatedeck
