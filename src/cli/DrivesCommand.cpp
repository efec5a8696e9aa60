#include "DrivesCommand.h"

#include <cstdio>

#include "CliJson.h"
#include "app/CliTexts.h"
#include "app/Texts.h"
#include "storage/CardIdentity.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {
namespace {

// A mount point may hold a tab, a line break or a backslash; they are written as the mount
// table writes them, so that every drive stays one line of two fields.
std::string FieldText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

int RunDrivesCommand(CliRun& run) {
    const std::string& appDir = run.context.session.appDir;
    const DriveListResult found =
        SystemDriveList(run.context.settings.device).FindRemovableDrives();
    if (!found.ok) {
        std::fprintf(stderr, "%s\n", found.error.c_str());
        return 1;
    }
    if (run.options.json) {
        // The mount points as they are: JSON has escapes of its own. An empty list says no card.
        Json::Value document(Json::objectValue);
        document["drives"] = Json::Value(Json::arrayValue);
        for (const std::string& drive : found.drives) {
            Json::Value entry(Json::objectValue);
            entry["mountPoint"] = drive;
            entry["serialNo"] = ReadCardIdentity(drive).serialNo;
            document["drives"].append(entry);
        }
        PrintJson(document);
        return 0;
    }
    if (found.drives.empty()) {
        const LanguageTexts texts(LanguageFile(appDir, MessageLanguage(appDir)));
        run.messages.ShowMessage(texts.Get("UpdateDeck", "InsertTFCard"),
                                 texts.Get("UpdateDeckDlg", "MessageBoxHint"));
        return 0;
    }
    for (const std::string& drive : found.drives) {
        std::printf("%s\t%s\n", FieldText(drive).c_str(),
                    FieldText(ReadCardIdentity(drive).serialNo).c_str());
    }
    return 0;
}

}  // namespace updatedeck
