#pragma once

#include <optional>
#include <string>

#include "app/SessionState.h"

namespace updatedeck {

class LanguageTexts;
class MessageSink;
struct CardCheck;

// What every press of Download does first, in either mode: the download and staging folders
// cleared of earlier runs' files, but for packages cut off half-way that a run may continue.
void ClearEarlierRunFiles(const std::string& appDir);

// The localised message of a card refused by `check` (untrusted, or its identity file not
// written), naming what was found where.
std::string CardRefusalText(const LanguageTexts& texts, const CardCheck& check);

// The chosen card's folders checked and its identity file written; the localised reason when the
// card cannot be used (see PrepareCardRun), nothing when it is ready.
std::optional<std::string> CardRunRefusal(const SessionState& session, const LanguageTexts& texts);

// What pressing Download does on the chosen card before the run starts, for the window and the
// command line alike: the earlier runs' files cleared, the card's folders checked and the card's
// identity file written. False, with the reason shown through `messages`, when the card cannot
// be used: a link or special file where the scanner keeps its folders or its identity file, or
// an identity file that could not be written. The run must not start then.
bool PrepareCardRun(const SessionState& session, const LanguageTexts& texts, MessageSink& messages);

}  // namespace updatedeck
