#include "CardRunPreparation.h"

#include "storage/CardIdentity.h"
#include "storage/FileHelpers.h"
#include "storage/PackageArchive.h"
#include "storage/StorageLayout.h"

namespace updatedeck {

void PrepareCardRun(const SessionState& session) {
    DeleteMatchingFiles(DownloadFolder(session.appDir), "*.ZIP");
    DeleteMatchingFiles(DownloadFolder(session.appDir), "*.*");
    DeleteMatchingFiles(StagingFolder(session.appDir), "*.*");
    // A run ended in the middle of unpacking (Quit, a crash, a power cut) leaves its
    // half-unpacked folder behind, on the card as in the download folder.
    DeleteUnpackLeftovers(DownloadFolder(session.appDir));
    DeleteUnpackLeftovers(session.cardDrive);
    WriteCardIdentity(session.cardDrive, {session.serialNo, session.loginPassword});
}

}  // namespace updatedeck
