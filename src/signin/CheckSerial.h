#pragma once

#include <optional>
#include <string>

#include "CardList.h"
#include "app/MessageSink.h"
#include "app/SessionState.h"

namespace updatedeck {

class LanguageTexts;

// Check of the login window up to the worker: takes the serial box's text and the language
// box's, classifies the serial number and, for a card's serial, takes the card's drive and
// stored password. Gives the serial number the worker is to sign in, or nothing after showing
// the text's problem (the window then puts the focus into the serial box).
std::optional<std::string> PrepareCheck(const std::string& boxText, const std::string& languageName,
                                        SessionState& session, const CardList& cards,
                                        const LanguageTexts& texts, MessageSink& messages);

}  // namespace updatedeck
