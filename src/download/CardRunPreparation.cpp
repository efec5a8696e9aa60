#include "CardRunPreparation.h"

#include "app/MessageSink.h"
#include "app/Texts.h"
#include "storage/CardIdentity.h"
#include "storage/CardRoot.h"
#include "storage/FileHelpers.h"
#include "storage/StorageLayout.h"

namespace updatedeck {
std::string CardRefusalText(const LanguageTexts& texts, const CardCheck& check) {
    return texts.Format("UpdateDeck", check.untrusted ? "CardUntrusted" : "CardNotWritten",
                        {check.Describe()});
}

void ClearEarlierRunFiles(const std::string& appDir) {
    DeleteMatchingFiles(DownloadFolder(appDir), "*.ZIP");
    DeleteMatchingFiles(DownloadFolder(appDir), "*.*");
    DeleteMatchingFiles(StagingFolder(appDir), "*.*");
}

bool PrepareCardRun(const SessionState& session, const LanguageTexts& texts,
                    MessageSink& messages) {
    ClearEarlierRunFiles(session.appDir);
    CardCheck check = CardRoot(session.cardDrive).CheckWorkFolders();
    if (check.ok) {
        check = WriteCardIdentity(session.cardDrive, {session.serialNo, session.loginPassword});
    }
    if (!check.ok) {
        messages.ShowMessage(CardRefusalText(texts, check),
                             texts.Get("UpdateDeckDlg", "MessageBoxHint"));
    }
    return check.ok;
}

}  // namespace updatedeck
