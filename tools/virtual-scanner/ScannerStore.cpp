/*
 * Keeps received files in the "files" folder and the state of one upgrade in upgrade.state: three
 * lines of identity, then one completed name per line. The constructor loads that state, and each
 * later change is made in memory first and then saved, so a restart can pick it up.
 */
#include "ScannerStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/AtomicFile.h"
#include "app/CMD5CHECK.h"

namespace updatedeck::scanner {
namespace {

namespace fs = std::filesystem;

}  // namespace

ScannerStore::ScannerStore(std::string folder) : root_(std::move(folder)) {
    std::error_code ignored;
    fs::create_directories(fs::path(root_) / "files", ignored);
    Load();
}

std::string ScannerStore::FilePath(const std::string& name) const {
    return (fs::path(root_) / "files" / name).string();
}

std::string ScannerStore::Digest(const std::string& name) const {
    char digest[CMD5CHECK::kDigestTextSize] = {};
    // An empty result means the digest could not be made, so it cannot match the 32 characters
    // that ScannerCore compares it with.
    return CMD5CHECK::MD5File(FilePath(name), digest) ? std::string(digest) : std::string();
}

void ScannerStore::Load() {
    std::ifstream in(fs::path(root_) / "upgrade.state");
    if (!in) {
        return;
    }
    // All three lines must be present, though each may be empty.
    active_ = static_cast<bool>(std::getline(in, parent_) && std::getline(in, folder_) &&
                                std::getline(in, info_));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            completed_.push_back(line);
        }
    }
}

void ScannerStore::Save() const {
    const std::string path = (fs::path(root_) / "upgrade.state").string();
    // With no upgrade active the file is removed, and Load takes its absence as none.
    if (!active_) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return;
    }
    std::string text = parent_ + "\n" + folder_ + "\n" + info_ + "\n";
    for (const std::string& name : completed_) {
        text += name + "\n";
    }
    WriteFileAtomically(path, text);
}

void ScannerStore::Begin(const std::string& parent, const std::string& folder,
                         const std::string& info) {
    std::error_code ignored;
    fs::remove_all(fs::path(root_) / "files", ignored);
    fs::create_directories(fs::path(root_) / "files", ignored);
    active_ = true;
    parent_ = parent;
    folder_ = folder;
    info_ = info;
    completed_.clear();
    Save();
}

void ScannerStore::Resume(const std::vector<std::string>& keep) {
    // Only narrows the list: completed A, B and C with keep B and D leaves B, and D is not added.
    std::erase_if(completed_, [&](const std::string& name) {
        return std::find(keep.begin(), keep.end(), name) == keep.end();
    });
    Save();
}

void ScannerStore::MarkCompleted(const std::string& name) {
    // A name listed twice would upset the count that ScannerCore compares at the end.
    if (std::find(completed_.begin(), completed_.end(), name) == completed_.end()) {
        completed_.push_back(name);
    }
    Save();
}

void ScannerStore::Finish() {
    // The received files stay in place; only the state file goes.
    active_ = false;
    Save();
}

}  // namespace updatedeck::scanner
