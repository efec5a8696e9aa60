#include "UrlTable.h"

#include <unordered_map>

#include "UrlKeys.h"
#include "app/IniDocument.h"
#include "app/ProfileFile.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

constexpr std::size_t kMaxValueChars = 259;

const std::unordered_map<std::string_view, std::size_t>& KeyIndex() {
    static const std::unordered_map<std::string_view, std::size_t> index = [] {
        std::unordered_map<std::string_view, std::size_t> map;
        const auto& keys = UrlTableKeys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            map.emplace(keys[i], i);
        }
        return map;
    }();
    return index;
}

}  // namespace

UrlTable::UrlTable() : values_(kUrlKeyCount) {}

const std::string& UrlTable::Value(std::string_view key) const {
    static const std::string empty;
    const auto found = KeyIndex().find(key);
    return found == KeyIndex().end() ? empty : values_[found->second];
}

void UrlTable::Load(const std::string& path) {
    values_.assign(kUrlKeyCount, std::string());
    IniDocument ini;
    if (!LoadProfile(path, ini)) {
        return;
    }
    const auto& keys = UrlTableKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (auto value = ini.Get("url", keys[i])) {
            values_[i] = Utf8Truncate(*value, kMaxValueChars);
        }
    }
}

}  // namespace updatedeck
