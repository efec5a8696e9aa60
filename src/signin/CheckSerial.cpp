#include "CheckSerial.h"

#include "SerialKind.h"
#include "app/Texts.h"

namespace updatedeck {

std::optional<std::string> PrepareCheck(const std::string& boxText, const std::string& languageName,
                                        SessionState& session, const CardList& cards,
                                        const LanguageTexts& texts, MessageSink& messages) {
    session.languageName = languageName;
    const SerialText text = ReadSerialText(boxText);
    if (text.problem != SerialText::Problem::None) {
        messages.ShowMessage(texts.Get("LoginDlg", SerialProblemKey(text.problem)),
                             texts.Get("LoginDlg", "MessageBoxTitle"));
        return std::nullopt;
    }
    session.serialText = boxText;
    if (SerialKindOf(text.serial) == SerialKind::Card) {
        if (const auto password = cards.PasswordFor(text.serial)) {
            session.loginPassword = *password;
        }
        session.cardDrive = text.drive;
    }
    session.serialNo = text.serial;
    return text.serial;
}

}  // namespace updatedeck
