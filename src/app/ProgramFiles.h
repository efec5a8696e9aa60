#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// The files and folders of the program folder (appDir), named here and nowhere else, so that
// the installer's list, the readers and the writers cannot drift apart. The card's and the
// download folders have their own home in storage.
inline constexpr std::string_view kSysConfigName = "SysConfig.ini";
inline constexpr std::string_view kSettingsName = "Settings.ini";
inline constexpr std::string_view kLanguageIdsName = "Language.ini";
inline constexpr std::string_view kUrlTableName = "UrlXiaFa.ini";
inline constexpr std::string_view kLanguagesFolderName = "Langs";
inline constexpr std::string_view kSetupScriptName = "setuac.sh";

// The chosen language.
std::string SysConfigFile(const std::string& appDir);
// The settings an installation ships.
std::string SettingsFile(const std::string& appDir);
// The numeric id of each language, as the catalogue queries want it.
std::string LanguageIdsFile(const std::string& appDir);
// The cached service endpoints.
std::string UrlTableFile(const std::string& appDir);
// The folder of the language files, and the file of one language: <Langs>/<name>.ini.
std::string LanguagesFolder(const std::string& appDir);
std::string LanguageFile(const std::string& appDir, std::string_view languageName);
// The script run once at start-up.
std::string SetupScriptFile(const std::string& appDir);
// A CA file named in the settings: a relative name is relative to the program folder, so that
// an installation can ship its own; an absolute one, or none, stays as it is.
std::string CaFilePath(const std::string& appDir, const std::string& caFile);

}  // namespace updatedeck
