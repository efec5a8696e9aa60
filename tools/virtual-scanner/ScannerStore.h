#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updatedeck::scanner {

// The scanner's memory of an upgrade: its three names and the files completed so far, kept in
// a folder so that an interrupted upgrade survives a restart of the scanner.
class ScannerStore {
  public:
    explicit ScannerStore(std::string folder);

    bool HasUpgrade() const { return active_; }
    const std::string& Parent() const { return parent_; }
    const std::string& Folder() const { return folder_; }
    const std::string& Info() const { return info_; }
    const std::vector<std::string>& Completed() const { return completed_; }

    // A fresh upgrade: everything received before is dropped.
    void Begin(const std::string& parent, const std::string& folder, const std::string& info);
    // A resumed one: only the completed files named in `keep` stay.
    void Resume(const std::vector<std::string>& keep);
    void MarkCompleted(const std::string& name);
    void Finish();

    std::string FilePath(const std::string& name) const;
    std::string Digest(const std::string& name) const;

  private:
    void Load();
    void Save() const;

    std::string root_;
    bool active_ = false;
    std::string parent_, folder_, info_;
    std::vector<std::string> completed_;
};

}  // namespace updatedeck::scanner
