#include "CardInstall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Refuses, before anything is written, what the card could not take whole.
bool CheckBeforeWriting(const std::string& package, const std::string& cardDrive,
                        const DirHandle& root, const std::string& codePage,
                        CardInstallResult& result) {
    const PackageListing listing = ListPackage(package, codePage);
    if (!listing.ok) {
        result.written.Fail(package, listing.error);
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

// The scanner's software folder, made when missing; a link there is not followed.
DirHandle OpenSoftwareFolder(const DirHandle& root, const std::string& cardDrive) {
    const std::string name = NameOf(CardSoftwareFolder(cardDrive));
    if (mkdirat(root.fd(), name.c_str(), 0777) != 0 && errno != EEXIST) {
        return DirHandle::Open(cardDrive + "/" + name, false);  // carries the reason
    }
    return root.OpenChild(name);
}

// Moves the unpacked tree out of `temp`; the diagnostic "TQ_CORE" tree into "HB2".
void MoveIntoPlace(const std::string& temp, const std::string& unpackName, const DirHandle& root,
                   const std::string& cardDrive, CardInstallResult& result) {
    const DirHandle from = DirHandle::Open(temp, false);
    if (!from.ok()) {
        result.written.Fail(temp, from.error());
        return;
    }
    if (!unpackName.empty()) {
        const DirHandle tree = from.OpenChild(unpackName);
        const DirHandle software = OpenSoftwareFolder(root, cardDrive);
        if (!tree.ok() || !software.ok()) {
            result.written.Fail(CardSoftwareFolder(cardDrive),
                                tree.ok() ? software.error() : tree.error());
            return;
        }
        MoveInto(tree, software, CardSoftwareFolder(cardDrive), result.written);
        // What is left is folders, emptied; they must not follow the rest into the root.
        DeleteTree(temp + "/" + unpackName);
    }
    MoveInto(from, root, cardDrive, result.written);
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
    if (!CheckBeforeWriting(package, cardDrive, root, codePage, result)) {
        return result;
    }
    std::string temp;
    const UnpackResult unpacked = UnpackToTemporary(package, cardDrive, codePage, temp, progress);
    if (!unpacked.ok) {
        result.written.Fail(cardDrive, unpacked.error);
        result.written.noSpace = unpacked.noSpace;
        return result;
    }
    FlushCard(root, cardDrive, result.written);
    const std::string unpackName = UnpackedTreeName(temp, kind);
    if (result.written.ok()) {
        MoveIntoPlace(temp, unpackName, root, cardDrive, result);
        FlushCard(root, cardDrive, result.written);
    }
    DeleteTree(temp);
    if (result.written.ok()) {
        result.readBack = ReadBackInstalled(cardDrive, unpackName, unpacked.files);
    }
    return result;
}

}  // namespace updatedeck
