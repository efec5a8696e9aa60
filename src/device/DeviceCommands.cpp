/*
 * Builds the device's commands on DeviceLink: reading identity and version texts, a two-step
 * handshake, and the move into download mode. The text readers share one request and one field
 * parser, and give nullopt when the answer does not fit. PrepareDownloadMode asks for the mode
 * first, and only when the device is not ready does it handshake, send the switch request and poll
 * again until the device reports success.
 */
#include "DeviceCommands.h"

#include <vector>

#include "Payload.h"
#include "app/TextCodec.h"

namespace updatedeck {
namespace {

// Answers carry the request's first byte plus 0x40: 0x21 comes back as 0x61, and further down 0x25
// as 0x65 and 0x24 as 0x64.
constexpr std::uint8_t kQuery = 0x21;
constexpr std::uint8_t kQueryAnswer = 0x61;
constexpr std::uint8_t kIdentity = 0x03;
constexpr std::uint8_t kVersions = 0x05;
constexpr std::uint8_t kMode = 0x14;
constexpr int kModeRepeats = 5;

// Up to `count` text fields from the third byte on; fields the answer lacks stay empty.
std::vector<std::string> ReadTextFields(const std::vector<std::uint8_t>& answer,
                                        std::size_t count) {
    std::vector<std::string> texts(count);
    std::size_t offset = 2;
    // Each field is a two-byte length, high byte first, then its text. In 61 03 00 02 41 42 00 01
    // 43 the first field has length 2 and starts at index 4, the second has length 1 and starts at
    // index 8.
    for (std::size_t i = 0; i < count && offset + 2 <= answer.size(); ++i) {
        const std::size_t length =
            (static_cast<std::size_t>(answer[offset]) << 8) | answer[offset + 1];
        const std::size_t begin = offset + 2;
        // The loop condition keeps begin within the answer, so the subtraction cannot wrap. A
        // length running past the end takes what is left, and the next offset then ends the loop.
        const std::size_t available = std::min(length, answer.size() - begin);
        const std::string_view bytes(reinterpret_cast<const char*>(answer.data() + begin),
                                     available);
        texts[i] = AnsiToWide(UpToTerminator(bytes));
        offset = begin + length;
    }
    return texts;
}

std::optional<std::vector<std::string>> ReadTexts(DeviceLink& link, std::uint8_t operation,
                                                  std::size_t count) {
    const ExchangeResult result = link.Exchange({kQuery, operation}, link.Timings().query);
    if (!result.Answered() || result.answer.size() >= kAnswerLimit ||
        !StartsWith(result.answer, kQueryAnswer, operation)) {
        return std::nullopt;
    }
    return ReadTextFields(result.answer, count);
}

bool IsModeAnswer(const std::vector<std::uint8_t>& answer) {
    return StartsWith(answer, kQueryAnswer, kMode);
}

// Asks for the mode until the device answers at all, at most `times` times.
std::vector<std::uint8_t> AskModeUntilAnswered(DeviceLink& link, int times) {
    // Any answer ends the loop, even one of the wrong kind; judging it is left to
    // AskModeAgainUntil. An empty result means that no try was answered.
    for (int i = 0; i < times; ++i) {
        if (i > 0) {
            link.Pause(link.Timings().retryPause);
        }
        ExchangeResult result = link.Exchange({kQuery, kMode}, link.Timings().query);
        if (result.Answered()) {
            return std::move(result.answer);
        }
    }
    return {};
}

// Asks again, 500 ms apart, while the answer is not accepted; at most `times` more times.
template <typename Accept>
bool AskModeAgainUntil(DeviceLink& link, std::vector<std::uint8_t>& answer, int times,
                       Accept accept) {
    // The answer in hand is tested before each request, so a good one costs no pause and no
    // traffic. The final accept judges the answer to the last request, which the loop itself has
    // not tested.
    for (int i = 0; i < times && !accept(answer); ++i) {
        link.Pause(link.Timings().retryPause);
        answer = link.Exchange({kQuery, kMode}, link.Timings().query).answer;
    }
    return accept(answer);
}

void ShowUpgradeFail(const DeviceLink& link) {
    if (link.Ui()) {
        link.Ui()->ShowUpgradeFail();
    }
}

// The method decides how the switch is confirmed: 1 resets and reopens the port, 2 waits for a
// three-byte acknowledgement, and other values go on without waiting for a reply.
bool SwitchToUpgradeMode(DeviceLink& link, std::uint8_t method) {
    link.SendOnly({0x24, 0x07});
    if (method == 1) {
        // The scanner attaches again as a new USB device: the old port is gone.
        link.Comm().ResetPort();
        return link.OpenDeviceLink();
    }
    if (method == 2) {
        const std::vector<std::uint8_t> answer = link.WaitAnswer(link.Timings().query);
        if (answer.size() != 3 || !IsSuccess(answer, 0x64, 0x07)) {
            ShowUpgradeFail(link);
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<DeviceIdentity> ReadDeviceIdentity(DeviceLink& link) {
    const auto texts = ReadTexts(link, kIdentity, 5);
    if (!texts) {
        return std::nullopt;
    }
    // ReadTexts gives exactly the number of entries asked for, empty where the answer was short,
    // so these fixed indexes stay in range.
    const auto& t = *texts;
    return DeviceIdentity{t[0], t[1], t[2], t[3], t[4]};
}

std::optional<DeviceVersions> ReadVersionInfo(DeviceLink& link) {
    const auto texts = ReadTexts(link, kVersions, 4);
    if (!texts) {
        return std::nullopt;
    }
    const auto& t = *texts;
    return DeviceVersions{t[0], t[1], t[2], t[3]};
}

int Handshake(DeviceLink& link) {
    const ExchangeResult first = link.Exchange({0x25, 0x02, 0x02}, link.Timings().handshake);
    if (first.reopenFailed) {
        return kHandshakeReopenFailed;
    }
    if (!first.Answered()) {
        return kHandshakeNoAnswer;
    }
    const std::vector<std::uint8_t>& answer = first.answer;
    // The exact length of 7 also guarantees that indexes 3 to 6, echoed in the second step, exist.
    if (answer.size() != 7 || !StartsWith(answer, 0x65, 0x02)) {
        return kHandshakeRefused;
    }
    // The second step returns bytes 4 to 7 of the first answer unchanged.
    const std::vector<std::uint8_t> second{0x25,      0x03,      0x02,     answer[3],
                                           answer[4], answer[5], answer[6]};
    if (!link.SendOnly(second)) {
        return kHandshakeSecondSendFailed;
    }
    const std::vector<std::uint8_t> reply = link.WaitAnswer(link.Timings().handshake);
    // The fourth byte must be zero. A missing reply is empty and so counts as refused here, unlike
    // silence in the first step, which has its own code.
    if (reply.size() < 4 || reply[3] != 0) {
        return kHandshakeRefused;
    }
    return kHandshakeOk;
}

bool PrepareDownloadMode(DeviceLink& link) {
    std::vector<std::uint8_t> answer = AskModeUntilAnswered(link, kModeRepeats);
    if (!AskModeAgainUntil(link, answer, kModeRepeats, IsModeAnswer)) {
        ShowUpgradeFail(link);
        return false;
    }
    // A zero third byte means the device is already in download mode, so the handshake and the
    // switch are skipped.
    if (answer.size() >= 3 && answer[2] == 0) {
        return true;
    }
    if (Handshake(link) != kHandshakeOk) {
        ShowUpgradeFail(link);
        return false;
    }
    // A mode answer of only three bytes names no method; 0 then makes the switch go on without a
    // reopen or an acknowledgement.
    const std::uint8_t method = answer.size() >= 4 ? answer[3] : 0;
    if (!SwitchToUpgradeMode(link, method)) {
        return false;
    }
    link.Pause(link.Timings().busyPause);
    answer = AskModeUntilAnswered(link, link.Timings().unansweredLimit);
    // Stricter than the first round, which took any mode answer: this one must also pass
    // IsSuccess, since the switch has been requested by now.
    if (!AskModeAgainUntil(link, answer, kModeRepeats,
                           [](const auto& a) { return IsSuccess(a, kQueryAnswer, kMode); })) {
        ShowUpgradeFail(link);
        return false;
    }
    return true;
}

}  // namespace updatedeck
