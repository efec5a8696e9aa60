/*
 * Decides from a package's member list whether the card's file system can hold it, and stops at
 * the first member it cannot. NameRulesFor turns the file system type into rules; FindRefusedName
 * passes each member to CheckMember, which tests the size and then each part of the path from the
 * root down. One CaseTwins serves the whole list, so a spelling met in one member counts against
 * later ones.
 */
#include "CardNameRules.h"

#include <locale.h>
#include <wctype.h>

#include <array>
#include <map>

namespace updatedeck {
namespace {

// 4,294,967,296 bytes, one more than the largest FAT32 file, hence the >= where it is compared.
constexpr std::uint64_t kFat32FileLimit = std::uint64_t{4} << 30;
constexpr std::string_view kFatForbidden = "\"*:<>?\\|";

// File systems that hold any name a package can carry, in any letter case.
constexpr std::array<std::string_view, 14> kAnyNameTypes = {
    "ext2",  "ext3", "ext4",   "xfs", "btrfs",    "f2fs",     "tmpfs",
    "ramfs", "jfs",  "nilfs2", "zfs", "bcachefs", "reiserfs", "overlay"};

std::string ByteName(unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (c < 0x20 || c == 0x7F) {
        return std::string("control character 0x") + kHex[c >> 4] + kHex[c & 15];
    }
    return std::string("the character ") + static_cast<char>(c);
}

std::string PartProblem(std::string_view part) {
    for (const char c : part) {
        // Where char is signed, the bytes of non-ASCII UTF-8 are negative and would pass for
        // control characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || kFatForbidden.find(c) != std::string_view::npos) {
            return ByteName(byte) + " is not allowed on the card";
        }
    }
    if (part.back() == '.' || part.back() == ' ') {
        return "a name may not end in a dot or a space on the card";
    }
    return {};
}

// Upper case of UTF-8 text, code point by code point, as the card compares names. A byte that is
// not part of valid UTF-8 is kept as it is.
std::u32string FoldCase(std::string_view text) {
    // Made once and kept for the life of the process. If it cannot be made, code points stay
    // unfolded and no two spellings are reported as twins.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    std::u32string folded;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80       ? 1
                                   : lead >> 5 == 6  ? 2
                                   : lead >> 4 == 14 ? 3
                                   : lead >> 3 == 30 ? 4
                                                     : 1;
        // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2 and the mask
        // 0x1F, leaving 3; the next byte makes it (3 << 6) | 0x29 = 0xE9, which folds to 0xC9.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        std::size_t used = 1;
        while (used < length && i + used < text.size() &&
               (static_cast<unsigned char>(text[i + used]) & 0xC0) == 0x80) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + used]) & 0x3F);
            ++used;
        }
        // A sequence cut short consumes its lead byte alone, so the bytes after it are looked at
        // again on their own.
        if (used != length) {
            point = lead;
            used = 1;
        }
        folded += utf8 != nullptr ? static_cast<char32_t>(towupper_l(point, utf8)) : point;
        i += used;
    }
    return folded;
}

// Names met so far, by folder, all folded: which spelling each folded name had.
class CaseTwins {
  public:
    // The other spelling when `name` in `folder` differs from one met only in letter case.
    std::optional<std::string> Add(const std::string& folder, const std::string& name) {
        auto& names = seen_[FoldCase(folder)];
        // emplace keeps the first spelling. The same spelling again is no twin, as a folder comes
        // up once for each member below it.
        const auto [at, added] = names.emplace(FoldCase(name), name);
        if (!added && at->second != name) {
            return at->second;
        }
        return std::nullopt;
    }

  private:
    std::map<std::u32string, std::map<std::u32string, std::string>> seen_;
};

std::optional<RefusedName> CheckMember(const ListedMember& member, const CardNameRules& rules,
                                       CaseTwins& twins) {
    if (rules.fat32FileSize && !member.folder && member.size >= kFat32FileLimit) {
        return RefusedName{member.path, "a file of 4 GiB or more does not fit on a FAT32 card"};
    }
    // The size limit is tested before this return because it is a rule of its own, apart from the
    // name rules.
    if (!rules.fatNames) {
        return std::nullopt;
    }
    std::size_t start = 0;
    while (start < member.path.size()) {
        // The last part has no slash after it; without the clamp, npos + 1 would wrap to 0 and the
        // loop would start over. For "HB2/a.bin" the parts are [0, 3) and [4, 9), then start is 10
        // and the loop ends.
        const std::size_t end = std::min(member.path.find('/', start), member.path.size());
        const std::string part = member.path.substr(start, end - start);
        if (const std::string problem = PartProblem(part); !problem.empty()) {
            return RefusedName{member.path, problem};
        }
        const std::string folder = member.path.substr(0, start);
        // After "HB2/a", a member "hb2/b" is refused at its first part, with "HB2" named as the
        // other spelling.
        if (const auto twin = twins.Add(folder, part)) {
            return RefusedName{member.path, "differs only in letter case from " + folder + *twin +
                                                ", and the card keeps one of them"};
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

CardNameRules NameRulesFor(std::string_view fsType) {
    for (const std::string_view type : kAnyNameTypes) {
        if (fsType == type) {
            return {};
        }
    }
    // A type not in the list gets the strictest rules, FAT names and the FAT32 size limit; exFAT
    // is spared only the size limit.
    return {true, fsType != "exfat"};
}

std::optional<RefusedName> FindRefusedName(const std::vector<ListedMember>& members,
                                           const CardNameRules& rules) {
    CaseTwins twins;
    for (const ListedMember& member : members) {
        if (auto refused = CheckMember(member, rules, twins)) {
            return refused;
        }
    }
    return std::nullopt;
}

}  // namespace updatedeck
