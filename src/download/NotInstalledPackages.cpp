#include "NotInstalledPackages.h"

#include <algorithm>

#include "app/Texts.h"

namespace updatedeck {
namespace {

void AddOnce(std::vector<std::string>& list, const std::string& item) {
    // The empty test matters for reasons, which may be unknown; a package entry has at least its
    // space.
    if (!item.empty() && std::find(list.begin(), list.end(), item) == list.end()) {
        list.push_back(item);
    }
}

}  // namespace

std::string NotInstalledMessage(const std::vector<NotInstalledRow>& rows, const std::string& text) {
    std::vector<std::string> packages;
    std::vector<std::string> reasons;
    for (const NotInstalledRow& row : rows) {
        AddOnce(packages, row.name + " " + row.version);
        AddOnce(reasons, row.reason);
    }
    std::string list;
    for (const std::string& package : packages) {
        list += (list.empty() ? "" : ", ") + package;
    }
    std::string message = FillPlaceholders(text, {list});
    for (const std::string& reason : reasons) {
        message += "\n" + reason;
    }
    return message;
}

}  // namespace updatedeck
