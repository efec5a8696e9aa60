#include "ProgramFiles.h"

namespace updatedeck {
namespace {

std::string InFolder(const std::string& appDir, std::string_view name) {
    return appDir + "/" + std::string(name);
}

}  // namespace

std::string SysConfigFile(const std::string& appDir) {
    return InFolder(appDir, kSysConfigName);
}

std::string SettingsFile(const std::string& appDir) {
    return InFolder(appDir, kSettingsName);
}

std::string LanguageIdsFile(const std::string& appDir) {
    return InFolder(appDir, kLanguageIdsName);
}

std::string UrlTableFile(const std::string& appDir) {
    return InFolder(appDir, kUrlTableName);
}

std::string LanguagesFolder(const std::string& appDir) {
    return InFolder(appDir, kLanguagesFolderName);
}

std::string LanguageFile(const std::string& appDir, std::string_view languageName) {
    return LanguagesFolder(appDir) + "/" + std::string(languageName) + ".ini";
}

std::string SetupScriptFile(const std::string& appDir) {
    return InFolder(appDir, kSetupScriptName);
}

std::string CaFilePath(const std::string& appDir, const std::string& caFile) {
    if (caFile.empty() || caFile.front() == '/') {
        return caFile;
    }
    return InFolder(appDir, caFile);
}

}  // namespace updatedeck
