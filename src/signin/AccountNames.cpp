#include "AccountNames.h"

#include <string_view>

namespace updatedeck {
namespace {

constexpr std::string_view kBasePrefix = "Qinu";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

std::vector<std::string> AccountNameCandidates(const std::string& serial) {
    const std::string base = std::string(kBasePrefix) + serial;
    std::vector<std::string> names;
    names.reserve(1 + kLetters.size() + kLetters.size() * kLetters.size());
    names.push_back(base);
    for (const char letter : kLetters) {
        names.push_back(base + letter);
    }
    for (const char first : kLetters) {
        for (const char second : kLetters) {
            names.push_back(base + first + second);
        }
    }
    return names;
}

}  // namespace updatedeck
