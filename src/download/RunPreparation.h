#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DownloadRun.h"
#include "app/SessionState.h"
#include "app/Texts.h"
#include "catalogue/VariantState.h"
#include "device/DeviceLink.h"

namespace updatedeck {

// Why a press of Download starts no run. An empty reason has been told already: the card
// chooser's own message or its Cancel, or the scanner link's messages.
struct RunRefusal {
    std::string reason;
    int status = 1;  // 1: the run is refused; 2: the command was used wrongly
};

// Ready, with the variant the run takes, or refused. Nothing is downloaded before it is ready.
struct RunReadiness {
    std::optional<RunRefusal> refused;
    VariantState variant;

    bool ready() const { return !refused; }
};

// What Download was pressed with.
struct RunRequest {
    RunMode mode = RunMode::Card;
    VariantState variant;                            // as the controls show it
    std::vector<std::string> combinationItems = {};  // the combination box's items
    std::string serialText = {};                     // the serial box's text
    // The command line's choices in place of the controls' (the window has none).
    std::optional<std::string> languages = {};    // box names, comma-separated, in order
    std::optional<std::string> combination = {};  // one of the combination box's items
};

// The card the user offers for the run; no drive when none was chosen.
struct CardOffer {
    std::string drive;
    std::string refusal = {};  // why none was, when the user has not been told yet
};

// A chosen card whose identity file names another scanner than the one signed in.
struct CardOwnerClash {
    std::string cardDrive;
    std::string cardSerial;
    std::string signedInSerial;
};

// The steps each front-end takes its own way. Empty members skip their step.
struct RunPreparationSteps {
    // Card mode: the window's card chooser; the command line's --card, checked against the
    // removable drives the chooser would offer.
    std::function<CardOffer()> offerCard = nullptr;
    // Device mode: the scanner's serial number as read from it; nothing when its link could
    // not be opened (the link has told why).
    std::function<std::optional<std::string>()> scannerSerial = nullptr;
    DeviceLink* link = nullptr;  // device mode: the scanner's link, with its DeviceUi
    // Runs blocking work (the scanner's handshake); the window keeps painting meanwhile.
    // Empty: on the calling thread.
    std::function<void(const std::function<void()>&)> blocking = nullptr;
    // Whether a card that names another scanner may be taken over (the user has been asked or
    // told); empty: it is, as a card always was.
    std::function<bool(const CardOwnerClash&)> takeOverCard = nullptr;
};

// What every press of Download goes through before a run starts, for the window and the command
// line alike, in this order: the command line's language and combination options against the
// layout and the boxes offered, a language chosen at all, the earlier runs' files cleared, then
// the card offered, its owner and its folders (card mode) or the scanner's link, identity and
// readiness (device mode). The front-end shows the refusal; the steps' own messages (the card
// chooser's, the scanner link's) have been shown as they came.
class RunPreparation {
  public:
    RunPreparation(SessionState& session, const LanguageTexts& texts, RunPreparationSteps steps);

    RunReadiness Prepare(const RunRequest& request);

  private:
    std::optional<RunRefusal> ApplyOptions(const RunRequest& request, VariantState& variant) const;
    std::optional<RunRefusal> ChooseLanguages(const std::string& names,
                                              VariantState& variant) const;
    std::optional<RunRefusal> PrepareCard();
    std::optional<RunRefusal> PrepareScanner(const std::string& serialText);
    std::string Text(const char* section, const char* key) const;

    SessionState& session_;
    const LanguageTexts& texts_;
    RunPreparationSteps steps_;
};

// The language boxes offered, in their order on the window: their ids and the keys of their
// captions in section "UpdateDeckDlg".
struct LanguageBox {
    int lanId;
    const char* captionKey;
};
const std::vector<LanguageBox>& LanguageBoxes();

}  // namespace updatedeck
