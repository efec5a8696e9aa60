#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "DirHandle.h"

namespace updatedeck {

// How an access to the card went.
struct CardCheck {
    bool ok = true;
    // Refused because the card holds a link, a special file or an oversized file where the
    // scanner keeps a real folder or file.
    bool untrusted = false;
    std::string entry;  // the card path concerned, as spelled there ("HB2/QUENTARO.ini")
    std::string error;  // what was found there, or the system's reason

    // "entry: error", or the error alone when no entry is concerned.
    std::string Describe() const { return entry.empty() ? error : entry + ": " + error; }

    static CardCheck Untrusted(std::string entry, std::string error) {
        return {false, true, std::move(entry), std::move(error)};
    }
    static CardCheck Failed(std::string entry, std::string error) {
        return {false, false, std::move(entry), std::move(error)};
    }
};

// The scanner's card as the program reaches it: through a handle on the card's root, from which
// entries are found by name, in any letter case as FAT needs, and never through a link. A card
// is outside input: whoever had it may have put a link, a FIFO, a device or a huge file where
// the scanner keeps a folder or its identity file, and none of them may lead a read or a write
// off the card, make the program hang or read without end.
class CardRoot {
  public:
    // The root itself is the mount point the user or the drive list named, so a link there is
    // followed; nothing below it is.
    explicit CardRoot(const std::string& cardDrive);

    // Failed when the root could not be opened.
    const CardCheck& check() const { return check_; }
    const DirHandle& handle() const { return root_; }

    // The scanner's software folder "HB2" (created when missing and `create`). A link or a file
    // in its place is refused. Without `create` a missing folder gives a handle on nothing with
    // `check` ok.
    DirHandle OpenSoftwareFolder(bool create, CardCheck& check) const;

    // The folders a card run writes into ("HB2", "TQ_CORE") are real folders wherever they
    // exist. A card failing this is refused before anything is written to it.
    CardCheck CheckWorkFolders() const;

    // The name of the entry of `folder` spelled `name` in any letter case: the exact spelling
    // when there is one, else the first such name in byte order, the same every time.
    static std::optional<std::string> FindNoCase(const DirHandle& folder, std::string_view name);

  private:
    DirHandle OpenFolder(std::string_view name, bool create, CardCheck& check) const;

    DirHandle root_;
    CardCheck check_;
};

}  // namespace updatedeck
