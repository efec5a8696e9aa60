#include "CardInstall.h"

#include "CardReadBack.h"
#include "StorageLayout.h"

namespace updatedeck {

CardInstallResult MergeIntoCardSoftware(const std::string& cardDrive,
                                        const std::vector<PackedFile>& unpacked) {
    CardInstallResult result;
    const std::string unpackFolder = CardUnpackFolder(cardDrive);
    const std::string softwareFolder = CardSoftwareFolder(cardDrive);
    result.copied = CopyTree(unpackFolder, softwareFolder);
    if (result.copied.ok()) {
        result.readBack = ReadBackFiles(softwareFolder,
                                        FilesBelow(unpacked, std::string(kUnpackFolderName) + "/"));
    }
    result.removed = DeleteTree(unpackFolder);
    return result;
}

FileOpResult ReadBackCardRoot(const std::string& cardDrive,
                              const std::vector<PackedFile>& unpacked) {
    return ReadBackFiles(cardDrive, unpacked);
}

}  // namespace updatedeck
