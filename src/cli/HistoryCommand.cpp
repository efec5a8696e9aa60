#include "HistoryCommand.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CliField.h"
#include "CliJson.h"
#include "catalogue/InstalledColumn.h"
#include "storage/InstallHistory.h"

namespace updatedeck {
namespace {

// --card: the card in the mount point, known by the serial number its identity file holds
// wherever it was mounted before; a card without one by the mount point. --serial: that
// scanner and its cards. Neither: every record.
std::optional<ColumnTarget> ChosenTarget(const CliOptions& options) {
    if (!options.card.empty()) {
        return ColumnTarget{CardInstallTarget(options.card), {}};
    }
    if (options.onlySerial) {
        return ColumnTarget{std::nullopt, *options.onlySerial};
    }
    return std::nullopt;
}

// A card as the serial box shows one, "SERIAL(MOUNTPOINT)"; a scanner by its serial number.
std::string TargetText(const InstallTarget& target) {
    if (target.kind == InstallTarget::Kind::Device) {
        return target.serial;
    }
    return target.serial + "(" + target.mountPoint + ")";
}

std::string ResultText(const InstallRecord& record) {
    return record.installed ? "installed" : "failed:" + record.failureKey;
}

void PrintLine(const InstallRecord& record) {
    const std::string fields[] = {record.time, TargetText(record.target), record.name, record.from,
                                  record.to,   ResultText(record)};
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty()) {
            line += '\t';
        }
        line += CliField(field);
    }
    std::printf("%s\n", line.c_str());
}

}  // namespace

int RunHistoryCommand(CliRun& run) {
    const InstallHistoryReading reading =
        InstallHistory::InAppDir(run.context.session.appDir).Read();
    if (!reading.ok) {
        run.messages.ShowMessage(reading.error, "");
        return 1;
    }
    const std::optional<ColumnTarget> chosen = ChosenTarget(run.options);
    std::vector<const InstallRecord*> newestFirst;
    for (auto record = reading.records.rbegin(); record != reading.records.rend(); ++record) {
        if (!chosen || chosen->Holds(*record)) {
            newestFirst.push_back(&*record);
        }
    }
    if (run.options.json) {
        Json::Value document(Json::objectValue);
        document["records"] = Json::Value(Json::arrayValue);
        for (const InstallRecord* record : newestFirst) {
            document["records"].append(RecordJson(*record));
        }
        PrintJson(document);
        return 0;
    }
    for (const InstallRecord* record : newestFirst) {
        PrintLine(*record);
    }
    return 0;
}

}  // namespace updatedeck
