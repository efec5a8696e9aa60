#include "AppSettings.h"

#include <charconv>
#include <cstddef>

#include "IniDocument.h"
#include "ProfileFile.h"
#include "Utf8.h"

namespace updatedeck {
namespace {

void Read(const IniDocument& ini, const char* section, const char* key, std::string& value) {
    // A key that is present but empty still replaces the default, here with empty text.
    if (auto found = ini.Get(section, key)) {
        value = std::move(*found);
    }
}

// A positive whole number; anything else keeps the default.
template <typename Number>
void ReadPositive(const IniDocument& ini, const char* section, const char* key, Number& value) {
    const auto found = ini.Get(section, key);
    if (!found || found->empty()) {
        return;
    }
    // Parsed into a local first, so a rejected number never reaches the setting.
    Number parsed = 0;
    const char* end = found->data() + found->size();
    const auto [stop, error] = std::from_chars(found->data(), end, parsed);
    // The whole text must be the number. "10MB" stops at the M, so stop is not end and the default
    // stays; "-5" parses but is not above zero; a number too large for the type sets error.
    if (error == std::errc() && stop == end && parsed > 0) {
        value = parsed;
    }
}

// A whole number, 0 included; anything else keeps the default.
void ReadCount(const IniDocument& ini, const char* section, const char* key,
               unsigned long long& value) {
    const auto found = ini.Get(section, key);
    if (!found || found->empty()) {
        return;
    }
    unsigned long long parsed = 0;
    const char* end = found->data() + found->size();
    const auto [stop, error] = std::from_chars(found->data(), end, parsed);
    if (error == std::errc() && stop == end) {
        value = parsed;
    }
}

// A switch is on when written 1, true or yes (any letter case); anything else leaves it off.
void ReadSwitch(const IniDocument& ini, const char* section, const char* key, bool& value) {
    // Without the key the default stays, while a key with any other text, even an empty one,
    // switches the setting off.
    if (auto found = ini.Get(section, key)) {
        value = *found == "1" || EqualsNoCase(*found, "true") || EqualsNoCase(*found, "yes");
    }
}

}  // namespace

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
    ReadPositive(ini, "Network", "MaxTextReplyBytes", settings.network.maxTextReplyBytes);
    ReadPositive(ini, "Network", "MaxSoapMessageBytes", settings.network.maxSoapMessageBytes);
    ReadPositive(ini, "Network", "LowSpeedBytesPerSecond", settings.network.lowSpeedBytesPerSecond);
    ReadPositive(ini, "Network", "LowSpeedSeconds", settings.network.lowSpeedSeconds);
    ReadPositive(ini, "Network", "TextRequestSeconds", settings.network.textRequestSeconds);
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
    ReadCount(ini, "Store", "MaxBytes", settings.store.maxBytes);
    return settings;
}

}  // namespace updatedeck
