#include "CardRunPreparation.h"

#include "storage/CardIdentity.h"
#include "storage/FileHelpers.h"
#include "storage/StorageLayout.h"

namespace updatedeck {

void PrepareCardRun(const SessionState& session) {
    DeleteMatchingFiles(DownloadFolder(session.appDir), "*.ZIP");
    DeleteMatchingFiles(DownloadFolder(session.appDir), "*.*");
    DeleteMatchingFiles(StagingFolder(session.appDir), "*.*");
    WriteCardIdentity(session.cardDrive, {session.serialNo, session.loginPassword});
}

}  // namespace updatedeck
