#include "RunPreparation.h"

#include <algorithm>

#include "CardRunPreparation.h"
#include "DeviceRunPreparation.h"
#include "DownloadLanguages.h"
#include "app/LanguageList.h"
#include "storage/CardIdentity.h"

namespace updatedeck {
namespace {

constexpr const char* kSection = "UpdateDeckDlg";

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma - start);
        if (!piece.empty()) {
            pieces.push_back(std::move(piece));
        }
        if (comma == std::string::npos) {
            return pieces;
        }
        start = comma + 1;
    }
}

bool IsBox(int lanId) {
    const auto& boxes = LanguageBoxes();
    return std::any_of(boxes.begin(), boxes.end(),
                       [lanId](const LanguageBox& box) { return box.lanId == lanId; });
}

}  // namespace

const std::vector<LanguageBox>& LanguageBoxes() {
    static const std::vector<LanguageBox> boxes{
        {kEnglishLanId, "English"},
        {4, "French"},
        {1, "German"},
        {3, "Russian"},
        {5, "Spanish"},
        {1003, "Italian"},
        {6, "Portugulish"},
    };
    return boxes;
}

RunPreparation::RunPreparation(SessionState& session, const LanguageTexts& texts,
                               RunPreparationSteps steps)
    : session_(session), texts_(texts), steps_(std::move(steps)) {}

std::string RunPreparation::Text(const char* section, const char* key) const {
    return texts_.Get(section, key);
}

RunReadiness RunPreparation::Prepare(const RunRequest& request) {
    RunReadiness readiness;
    readiness.variant = request.variant;
    readiness.refused = ApplyOptions(request, readiness.variant);
    if (readiness.refused) {
        return readiness;
    }
    // A run without a language would install nothing and still report success.
    if (!RunHasLanguage(readiness.variant, request.mode == RunMode::Card)) {
        readiness.refused = RunRefusal{Text(kSection, "NoLanguageChosen"), 1};
        return readiness;
    }
    ClearEarlierRunFiles(session_.appDir);
    readiness.refused =
        request.mode == RunMode::Card ? PrepareCard() : PrepareScanner(request.serialText);
    return readiness;
}

// Each option names the control the run reads its languages from; the other one would be left
// unread, so it is a usage error rather than a choice quietly ignored.
std::optional<RunRefusal> RunPreparation::ApplyOptions(const RunRequest& request,
                                                       VariantState& variant) const {
    const bool boxes = RunReadsLanguageBoxes(request.mode == RunMode::Card, variant.layout);
    if (request.languages && !boxes) {
        return RunRefusal{
            texts_.Format("Cli", "OptionNotForLayout", {"--languages", "--combination"}), 2};
    }
    if (request.combination && boxes) {
        return RunRefusal{
            texts_.Format("Cli", "OptionNotForLayout", {"--combination", "--languages"}), 2};
    }
    if (request.combination) {
        const auto& items = request.combinationItems;
        if (std::find(items.begin(), items.end(), *request.combination) == items.end()) {
            return RunRefusal{
                texts_.Format("Cli", "UnknownChoice", {"--combination " + *request.combination}),
                2};
        }
        variant.combinationText = *request.combination;
    }
    if (request.languages) {
        return ChooseLanguages(*request.languages, variant);
    }
    return std::nullopt;
}

// A box is named by its caption in the window's language, or by any name of its language that
// the combination box knows ("Deutsch" as well as "German"), or English as "English".
std::optional<RunRefusal> RunPreparation::ChooseLanguages(const std::string& names,
                                                          VariantState& variant) const {
    std::vector<std::string> selection;
    for (const std::string& name : SplitCommas(names)) {
        std::optional<int> lanId =
            name == "English" ? std::optional(kEnglishLanId) : FindLanguageName(name);
        for (const LanguageBox& box : LanguageBoxes()) {
            if (!lanId && Text(kSection, box.captionKey) == name) {
                lanId = box.lanId;
            }
        }
        if (!lanId || !IsBox(*lanId)) {
            std::string offered;
            for (const LanguageBox& box : LanguageBoxes()) {
                offered += (offered.empty() ? "" : ", ") + Text(kSection, box.captionKey);
            }
            return RunRefusal{texts_.Format("Cli", "UnknownLanguage", {name, offered}), 2};
        }
        const std::string id = std::to_string(*lanId);
        if (std::find(selection.begin(), selection.end(), id) == selection.end()) {
            selection.push_back(id);
        }
    }
    variant.languageSelection = std::move(selection);
    return std::nullopt;
}

std::optional<RunRefusal> RunPreparation::PrepareCard() {
    session_.cardDrive.clear();
    const CardOffer offer = steps_.offerCard ? steps_.offerCard() : CardOffer{};
    session_.cardDrive = offer.drive;
    if (offer.drive.empty()) {
        return RunRefusal{offer.refusal, 1};
    }
    const std::string cardSerial = ReadCardIdentity(offer.drive).serialNo;
    if (steps_.takeOverCard && !cardSerial.empty() && cardSerial != session_.serialNo &&
        !steps_.takeOverCard({offer.drive, cardSerial, session_.serialNo})) {
        return RunRefusal{{}, 1};
    }
    if (std::optional<std::string> refusal = CardRunRefusal(session_, texts_)) {
        return RunRefusal{std::move(*refusal), 1};
    }
    return std::nullopt;
}

// The link and the handshake tell their own failures; the serial checks' texts come through
// the link's messages too, so that the port message is shown exactly once.
std::optional<RunRefusal> RunPreparation::PrepareScanner(const std::string& serialText) {
    const std::optional<std::string> scannerSerial =
        steps_.scannerSerial ? steps_.scannerSerial() : std::optional<std::string>();
    if (!scannerSerial || !steps_.link) {
        return RunRefusal{{}, 1};
    }
    DeviceRunCheck check = DeviceRunCheck::NoLink;
    const auto prepare = [&] {
        check = PrepareDeviceRun(*steps_.link, *scannerSerial, serialText);
    };
    if (steps_.blocking) {
        steps_.blocking(prepare);
    } else {
        prepare();
    }
    return check == DeviceRunCheck::Ready ? std::nullopt : std::optional(RunRefusal{{}, 1});
}

}  // namespace updatedeck
