#include "PackagesBehind.h"

#include "CompareVersion.h"

namespace updatedeck {

std::vector<PackageBehind> PackagesBehind(const RecordedList& list, const InstalledColumn& column) {
    std::vector<PackageBehind> behind;
    for (const ListRow& row : list.rows()) {
        const std::string& name = row[kNameColumn];
        const std::string& latest = row[kVersionColumn];
        const std::optional<std::string> installed = column.Known(name);
        if (installed && !installed->empty() && CompareVersion(latest, *installed)) {
            behind.push_back({name, *installed, latest});
        }
    }
    return behind;
}

}  // namespace updatedeck
