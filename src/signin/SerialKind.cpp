/*
 * Sorts serial numbers by their digits and splits the serial box's text into serial and drive.
 * ReadSerialText counts characters rather than bytes, using CharOffset to find where the twelfth
 * one ends. SerialProblemKey then turns a refusal into a language key.
 */
#include "SerialKind.h"

#include "app/Utf8.h"

namespace updatedeck {
namespace {

constexpr std::size_t kSerialChars = 12;
constexpr std::string_view kLinkedPrefix = "96839";
constexpr int kLinkedSuffixLast = 15;

// Byte offset of character number `index` (0-based), or npos when the text is shorter.
std::size_t CharOffset(std::string_view text, std::size_t index) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < index; ++i) {
        // Text that ends before `index` characters gives npos, but text of exactly `index`
        // characters leaves the loop with pos equal to its size, which is a valid offset.
        if (pos >= text.size()) {
            return std::string_view::npos;
        }
        pos += Utf8CharLength(text, pos);
    }
    return pos <= text.size() ? pos : std::string_view::npos;
}

}  // namespace

SerialKind SerialKindOf(std::string_view serial) {
    if (!serial.starts_with(kLinkedPrefix) || serial.size() < 2) {
        return SerialKind::Card;
    }
    const std::string_view last = serial.substr(serial.size() - 2);
    const bool digits = last[0] >= '0' && last[0] <= '9' && last[1] >= '0' && last[1] <= '9';
    // "968390000007" ends in 07 and is Linked; "968390000016" gives 16 and is Card. Endings that
    // are not two digits count as 0, which is also Card.
    const int number = digits ? (last[0] - '0') * 10 + (last[1] - '0') : 0;
    return number >= 1 && number <= kLinkedSuffixLast ? SerialKind::Linked : SerialKind::Card;
}

SerialText ReadSerialText(std::string_view text) {
    SerialText result;
    if (text.empty()) {
        result.problem = SerialText::Problem::Empty;
        return result;
    }
    const std::size_t serialEnd = CharOffset(text, kSerialChars);
    if (serialEnd == std::string_view::npos ||
        (serialEnd < text.size() && text[serialEnd] != '(')) {
        result.problem = SerialText::Problem::BadLength;
        return result;
    }
    result.serial = std::string(text.substr(0, serialEnd));
    // For "968390000007(E:)" serialEnd is 12, so `rest` is "E:)" and the drive "E:". Without a
    // parenthesis the drive stays empty.
    if (serialEnd < text.size()) {
        const std::string_view rest = text.substr(serialEnd + 1);
        result.drive = std::string(rest.substr(0, rest.find(')')));
    }
    return result;
}

const char* SerialProblemKey(SerialText::Problem problem) {
    switch (problem) {
        case SerialText::Problem::Empty:
            return "SerialNoEmpty";
        case SerialText::Problem::BadLength:
            return "SerlNoLenError";
        case SerialText::Problem::None:
            break;
    }
    return "";
}

}  // namespace updatedeck
