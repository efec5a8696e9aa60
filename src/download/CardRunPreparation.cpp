#include "CardRunPreparation.h"

#include "app/MessageSink.h"
#include "app/Texts.h"
#include "net/PartialPackageFile.h"
#include "storage/CardIdentity.h"
#include "storage/CardRoot.h"
#include "storage/FileHelpers.h"
#include "storage/StorageLayout.h"

namespace updatedeck {
std::string CardRefusalText(const LanguageTexts& texts, const CardCheck& check) {
    return texts.Format("UpdateDeck", check.untrusted ? "CardUntrusted" : "CardNotWritten",
                        {check.Describe()});
}

// A package cut off half-way stays, so that the run continues it where it broke off; the run
// removes it when none of its rows asks for it.
void ClearEarlierRunFiles(const std::string& appDir) {
    DeleteMatchingFiles(DownloadFolder(appDir), "*.ZIP");
    DeleteMatchingFiles(DownloadFolder(appDir), "*.*", IsPartialPackageName);
    DeleteMatchingFiles(StagingFolder(appDir), "*.*");
}

std::optional<std::string> CardRunRefusal(const SessionState& session, const LanguageTexts& texts) {
    CardCheck check = CardRoot(session.cardDrive).CheckWorkFolders();
    if (check.ok) {
        check = WriteCardIdentity(session.cardDrive, {session.serialNo, session.loginPassword});
    }
    return check.ok ? std::nullopt : std::optional(CardRefusalText(texts, check));
}

bool PrepareCardRun(const SessionState& session, const LanguageTexts& texts,
                    MessageSink& messages) {
    ClearEarlierRunFiles(session.appDir);
    const std::optional<std::string> refusal = CardRunRefusal(session, texts);
    if (refusal) {
        messages.ShowMessage(*refusal, texts.Get("UpdateDeckDlg", "MessageBoxHint"));
    }
    return !refusal;
}

}  // namespace updatedeck
