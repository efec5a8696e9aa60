#include "CardRunPreparation.h"

#include "storage/CardIdentity.h"
#include "storage/FileHelpers.h"
#include "storage/StorageLayout.h"

namespace updatedeck {

void ClearEarlierRunFiles(const std::string& appDir) {
    DeleteMatchingFiles(DownloadFolder(appDir), "*.ZIP");
    DeleteMatchingFiles(DownloadFolder(appDir), "*.*");
    DeleteMatchingFiles(StagingFolder(appDir), "*.*");
}

void PrepareCardRun(const SessionState& session) {
    ClearEarlierRunFiles(session.appDir);
    WriteCardIdentity(session.cardDrive, {session.serialNo, session.loginPassword});
}

}  // namespace updatedeck
