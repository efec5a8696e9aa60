#include "CardInstall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "CardReadBack.h"
#include "CardSpace.h"
#include "DirHandle.h"
#include "MountTable.h"
#include "MoveTree.h"
#include "PackageListing.h"
#include "StorageLayout.h"

namespace updatedeck {
namespace {

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The identity file names the card's scanner and its password: a package that would write it
// (a diagnostic package's "TQ_CORE/QUENTARO.ini" lands in "HB2", a public package's own
// "HB2/QUENTARO.ini" too, in any letter case) could give the card to another scanner.
std::optional<std::string> IdentityMember(const std::vector<ListedMember>& members,
                                          CardPackageKind kind) {
    const std::string_view landing =
        kind == CardPackageKind::Diagnostic ? kUnpackFolderName : kCardSoftwareFolderName;
    for (const ListedMember& member : members) {
        const std::size_t slash = member.path.find('/');
        if (slash != std::string::npos &&
            EqualsNoCase(std::string_view(member.path).substr(0, slash), landing) &&
            EqualsNoCase(std::string_view(member.path).substr(slash + 1), kIdentityFileName)) {
            return member.path;
        }
    }
    return std::nullopt;
}

// Refuses, before anything is written, what the card could not take whole.
bool CheckBeforeWriting(const std::string& package, const std::string& cardDrive,
                        const DirHandle& root, const std::string& codePage, CardPackageKind kind,
                        CardInstallResult& result) {
    const PackageListing listing = ListPackage(package, codePage);
    if (!listing.ok) {
        result.written.Fail(package, listing.error);
        return false;
    }
    result.identityMember = IdentityMember(listing.members, kind);
    if (result.identityMember) {
        result.written.Fail(*result.identityMember, "the package carries the card's identity file");
        return false;
    }
    const CardNameRules rules = NameRulesFor(FileSystemTypeOf(root.fd()));
    result.refusedName = FindRefusedName(listing.members, rules);
    if (result.refusedName) {
        result.written.Fail(result.refusedName->path, result.refusedName->reason);
        return false;
    }
    const CardSpace space = MeasureCardSpace(root.fd(), listing.members);
    if (!space.enough()) {
        result.written.Fail(cardDrive, "the card is full: the package " + space.Describe());
        result.written.noSpace = true;
        return false;
    }
    return true;
}

// Everything written so far onto the card's file system, to the card itself: one flush of the
// whole file system costs the card one cache flush, where a flush per file would cost one per
// file. Before the renames, so that no file appears under its final name with its bytes still
// in memory; after them, so that the install is on the card when the run says so.
void FlushCard(const DirHandle& root, const std::string& cardDrive, FileOpResult& result) {
    if (syncfs(root.fd()) != 0) {
        result.FailSystem(cardDrive, errno);
    }
}

// Moves the package's "TQ_CORE" tree (in `from`, the temporary folder) into the scanner's
// software folder, made when missing; a link in its place is not followed.
void MoveIntoSoftwareFolder(const DirHandle& from, const std::string& unpackName,
                            const DirHandle& root, const std::string& cardDrive,
                            FileOpResult& result) {
    const std::string softwarePath = CardSoftwareFolder(cardDrive);
    const std::string softwareName = NameOf(softwarePath);
    if (mkdirat(root.fd(), softwareName.c_str(), 0777) != 0 && errno != EEXIST) {
        result.FailSystem(softwarePath, errno);
        return;
    }
    const DirHandle tree = from.OpenChild(unpackName);
    const DirHandle software = root.OpenChild(softwareName);
    if (!tree.ok() || !software.ok()) {
        result.Fail(softwarePath, tree.ok() ? software.error() : tree.error());
        return;
    }
    MoveInto(tree, software, softwarePath, result);
}

// Moves the unpacked package out of `temp`: the diagnostic "TQ_CORE" tree into "HB2", the rest
// into the card's root.
void MoveIntoPlace(const std::string& temp, const std::string& unpackName, const DirHandle& root,
                   const std::string& cardDrive, FileOpResult& result) {
    const DirHandle from = DirHandle::Open(temp, false);
    if (!from.ok()) {
        result.Fail(temp, from.error());
        return;
    }
    if (!unpackName.empty()) {
        MoveIntoSoftwareFolder(from, unpackName, root, cardDrive, result);
        if (!result.ok()) {
            return;
        }
        // What is left is folders, emptied; they must not follow the rest into the root.
        DeleteTree(temp + "/" + unpackName);
    }
    MoveInto(from, root, cardDrive, result);
}

// The name of the diagnostic package's "TQ_CORE" folder in `temp`, in whatever letter case the
// package spells it; empty for a public package or a package without one.
std::string UnpackedTreeName(const std::string& temp, CardPackageKind kind) {
    if (kind != CardPackageKind::Diagnostic) {
        return {};
    }
    const std::string path = ChildPathNoCase(temp, kUnpackFolderName);
    struct stat info;
    const bool folder = lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return folder ? NameOf(path) : "";
}

// Every file read back where the moves put it: "HB2" for the "TQ_CORE" tree, else the root.
FileOpResult ReadBackInstalled(const std::string& cardDrive, const std::string& unpackName,
                               const std::vector<PackedFile>& files) {
    if (unpackName.empty()) {
        return ReadBackFiles(cardDrive, files);
    }
    const std::string prefix = unpackName + "/";
    FileOpResult result = ReadBackFiles(CardSoftwareFolder(cardDrive), FilesBelow(files, prefix));
    const FileOpResult rest = ReadBackFiles(cardDrive, FilesOutside(files, prefix));
    result.failures.insert(result.failures.end(), rest.failures.begin(), rest.failures.end());
    return result;
}

// Where each file of the package lies once moved, by its path from the card's root.
std::vector<PackedFile> PlacedFiles(const std::string& cardDrive, const std::string& unpackName,
                                    const std::vector<PackedFile>& files) {
    if (unpackName.empty()) {
        return files;
    }
    const std::string prefix = unpackName + "/";
    std::vector<PackedFile> placed = FilesOutside(files, prefix);
    const std::string software = NameOf(CardSoftwareFolder(cardDrive)) + "/";
    for (PackedFile file : FilesBelow(files, prefix)) {
        file.path = software + file.path;
        placed.push_back(std::move(file));
    }
    return placed;
}

}  // namespace

std::vector<std::string> CardInstallResult::Failures() const {
    std::vector<std::string> all = written.failures;
    all.insert(all.end(), readBack.failures.begin(), readBack.failures.end());
    return all;
}

CardInstallResult InstallOnCard(const std::string& package, const std::string& cardDrive,
                                const std::string& codePage, CardPackageKind kind,
                                const UnpackProgress& progress) {
    CardInstallResult result;
    const DirHandle root = DirHandle::Open(cardDrive);
    if (!root.ok()) {
        result.written.Fail(cardDrive, root.error());
        return result;
    }
    if (!CheckBeforeWriting(package, cardDrive, root, codePage, kind, result)) {
        return result;
    }
    std::string temp;
    const UnpackResult unpacked = UnpackToTemporary(package, cardDrive, codePage, temp, progress);
    if (!unpacked.ok) {
        result.written.Fail(cardDrive, unpacked.error);
        result.written.noSpace = unpacked.noSpace;
        result.written.mediumGone = unpacked.mediumGone;
        result.packageRefused = unpacked.refused;
        return result;
    }
    FlushCard(root, cardDrive, result.written);
    const std::string unpackName = UnpackedTreeName(temp, kind);
    if (result.written.ok()) {
        MoveIntoPlace(temp, unpackName, root, cardDrive, result.written);
        FlushCard(root, cardDrive, result.written);
    }
    DeleteTree(temp);
    if (result.written.ok()) {
        result.files = PlacedFiles(cardDrive, unpackName, unpacked.files);
        result.readBack = ReadBackInstalled(cardDrive, unpackName, unpacked.files);
    }
    return result;
}

}  // namespace updatedeck
