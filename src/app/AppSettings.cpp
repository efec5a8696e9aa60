#include "AppSettings.h"

#include <cstddef>

#include "IniDocument.h"
#include "ProfileFile.h"
#include "Utf8.h"

namespace updatedeck {
namespace {

void Read(const IniDocument& ini, const char* section, const char* key, std::string& value) {
    if (auto found = ini.Get(section, key)) {
        value = std::move(*found);
    }
}

// A switch is on when written 1, true or yes (any letter case); anything else leaves it off.
void ReadSwitch(const IniDocument& ini, const char* section, const char* key, bool& value) {
    if (auto found = ini.Get(section, key)) {
        value = *found == "1" || EqualsNoCase(*found, "true") || EqualsNoCase(*found, "yes");
    }
}

}  // namespace

std::string SettingsFile(const std::string& appDir) {
    return appDir + "/Settings.ini";
}

AppSettings LoadAppSettings(const std::string& appDir) {
    AppSettings settings;
    IniDocument ini;
    if (!LoadProfile(SettingsFile(appDir), ini)) {
        return settings;
    }
    Read(ini, "Network", "GeoHost", settings.network.geoHost);
    Read(ini, "Network", "ConfigHostChina", settings.network.configHostChina);
    Read(ini, "Network", "ConfigHostGlobal", settings.network.configHostGlobal);
    Read(ini, "Network", "CaFile", settings.network.caFile);
    ReadSwitch(ini, "Network", "AllowPlainHttp", settings.network.allowPlainHttp);
    Read(ini, "Soap", "Namespace", settings.soap.namespaceUri);
    Read(ini, "Soap", "ProductHost", settings.soap.productHost);
    Read(ini, "Soap", "AccountHost", settings.soap.accountHost);
    Read(ini, "Soap", "KeyPassword", settings.soap.keyPassword);
    Read(ini, "Account", "OperatorEmail", settings.account.operatorEmail);
    Read(ini, "Text", "CodePage", settings.text.codePage);
    Read(ini, "Device", "SysRoot", settings.device.sysRoot);
    Read(ini, "Device", "DevRoot", settings.device.devRoot);
    Read(ini, "Device", "MountInfo", settings.device.mountInfo);
    return settings;
}

}  // namespace updatedeck
