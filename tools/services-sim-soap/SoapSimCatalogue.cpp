/*
 * Loads the simulator's accounts and software from two INI files and answers lookups over them.
 * Load turns each recognised section into a record in a plain vector; records refer to each other
 * by id or serial number, and those links are resolved only when a query runs. Latest and History
 * both filter the software by serial number and take its versions from VersionsIn, which settles
 * language and order. The queries hand out pointers into the vectors, so the catalogue must
 * outlive the results and its vectors must not change while they are in use.
 */
#include "SoapSimCatalogue.h"

#include <algorithm>
#include <sstream>

#include "app/IniDocument.h"
#include "app/ProfileFile.h"
#include "app/Utf8.h"

namespace updatedeck::sim {
namespace {

std::string Get(const IniDocument& ini, const std::string& section, const char* key) {
    return ini.Get(section, key).value_or("");
}

// A missing key and a text that does not start with a number both give 0.
int GetInt(const IniDocument& ini, const std::string& section, const char* key) {
    return std::atoi(Get(ini, section, key).c_str());
}

// Blank items are dropped, so "a, ,b," gives "a" and "b", and an empty text gives an empty list.
std::vector<std::string> List(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');) {
        if (std::string trimmed = TrimBlanks(item); !trimmed.empty()) {
            items.push_back(trimmed);
        }
    }
    return items;
}

// The prefix matches in any letter case and the rest is returned unchanged: with prefix "Soft.",
// both "Soft.12" and "SOFT.12" give "12".
std::optional<std::string> SectionId(const std::string& section, std::string_view prefix) {
    if (!StartsWithNoCase(section, prefix)) {
        return std::nullopt;
    }
    return section.substr(prefix.size());
}

void LoadAccounts(const IniDocument& ini, SoapSimCatalogue& catalogue) {
    for (const std::string& section : ini.Sections()) {
        if (auto id = SectionId(section, "Account.")) {
            catalogue.accounts.push_back(
                SoapSimAccount{*id, Get(ini, section, "UserName"), Get(ini, section, "Email"),
                               Get(ini, section, "Mobile"), Get(ini, section, "Token"),
                               List(Get(ini, section, "Serials"))});
        }
    }
    // These codes serve serial numbers that no account lists; UnownedSerialCode reads them.
    for (const std::string& serial : ini.Keys("SerialCodes")) {
        catalogue.serialCodes[serial] = GetInt(ini, "SerialCodes", serial.c_str());
    }
}

void LoadSoftware(const IniDocument& ini, SoapSimCatalogue& catalogue) {
    for (const std::string& section : ini.Sections()) {
        if (auto id = SectionId(section, "Soft.")) {
            // A Kind other than "public", or none, makes the software non-public. A missing
            // Serials key leaves the list empty, which Offered reads as no restriction.
            catalogue.softs.push_back(SoapSimSoft{
                std::atoi(id->c_str()), EqualsNoCase(Get(ini, section, "Kind"), "public"),
                Get(ini, section, "Name"), Get(ini, section, "VehicleType"),
                Get(ini, section, "Area"), Get(ini, section, "Explain"),
                Get(ini, section, "PackageId"), List(Get(ini, section, "Serials")),
                EqualsNoCase(Get(ini, section, "History"), "none")});
        } else if (auto version = SectionId(section, "Version.")) {
            // SoftId ties the version to its software. As it is not checked here, the two kinds of
            // section may come in any order, and a version whose SoftId matches no software never
            // appears in a query result.
            catalogue.versions.push_back(
                SoapSimVersion{std::atoi(version->c_str()), GetInt(ini, section, "SoftId"),
                               GetInt(ini, section, "LanId"), Get(ini, section, "VersionNo"),
                               Get(ini, section, "UpdateTime"), GetInt(ini, section, "FileSize"),
                               Get(ini, section, "Package"), Get(ini, section, "Leaf")});
        }
    }
}

}  // namespace

SoapSimCatalogue SoapSimCatalogue::Load(const std::string& folder) {
    SoapSimCatalogue catalogue;
    IniDocument accounts;
    // A file that does not load leaves its part of the catalogue empty, and the other is still
    // read.
    if (LoadProfile(folder + "/accounts.ini", accounts)) {
        LoadAccounts(accounts, catalogue);
    }
    IniDocument software;
    if (LoadProfile(folder + "/catalogue.ini", software)) {
        LoadSoftware(software, catalogue);
    }
    return catalogue;
}

const SoapSimAccount* SoapSimCatalogue::AccountById(const std::string& userId) const {
    for (const SoapSimAccount& account : accounts) {
        if (account.userId == userId) {
            return &account;
        }
    }
    return nullptr;
}

// If several accounts list the serial number, the first in loading order is the owner. Null means
// that no account lists it.
const SoapSimAccount* SoapSimCatalogue::OwnerOf(const std::string& serialNo) const {
    for (const SoapSimAccount& account : accounts) {
        if (std::ranges::find(account.serials, serialNo) != account.serials.end()) {
            return &account;
        }
    }
    return nullptr;
}

int SoapSimCatalogue::UnownedSerialCode(const std::string& serialNo) const {
    const auto found = serialCodes.find(serialNo);
    // 658 is the answer for a serial number without an entry under SerialCodes.
    return found == serialCodes.end() ? 658 : found->second;
}

bool SoapSimCatalogue::Offered(const SoapSimSoft& soft, const std::string& serialNo) const {
    // An empty list offers the software to every serial number, not to none.
    return soft.serials.empty() || std::ranges::find(soft.serials, serialNo) != soft.serials.end();
}

std::vector<const SoapSimVersion*> SoapSimCatalogue::VersionsIn(int softId, int lanId,
                                                                int defaultLanId) const {
    // The default language is tried only when the first has no version at all; the two are never
    // mixed. With versions 5 and 9 in lanId and 12 in defaultLanId, the result is 9, 5. If both
    // ids are equal, the second pass merely repeats the search.
    for (int wanted : {lanId, defaultLanId}) {
        std::vector<const SoapSimVersion*> found;
        for (const SoapSimVersion& version : versions) {
            if (version.softId == softId && version.lanId == wanted) {
                found.push_back(&version);
            }
        }
        if (!found.empty()) {
            // Highest versionDetailId first. Latest relies on this order when it takes the front
            // element.
            std::ranges::sort(found, [](const SoapSimVersion* a, const SoapSimVersion* b) {
                return a->versionDetailId > b->versionDetailId;
            });
            return found;
        }
    }
    return {};
}

std::vector<std::pair<const SoapSimSoft*, const SoapSimVersion*>> SoapSimCatalogue::Latest(
    const std::string& serialNo, bool publicSoft, int lanId, int defaultLanId) const {
    std::vector<std::pair<const SoapSimSoft*, const SoapSimVersion*>> latest;
    for (const SoapSimSoft& soft : softs) {
        if (soft.isPublic != publicSoft || !Offered(soft, serialNo)) {
            continue;
        }
        const auto found = VersionsIn(soft.softId, lanId, defaultLanId);
        if (!found.empty()) {
            // Newest means the highest versionDetailId; versionNo and updateTime are not compared.
            // Software without a version in either language is left out.
            latest.emplace_back(&soft, found.front());
        }
    }
    return latest;
}

std::vector<std::pair<const SoapSimSoft*, const SoapSimVersion*>> SoapSimCatalogue::History(
    const std::string& serialNo, int softId, int lanId, int defaultLanId) const {
    std::vector<std::pair<const SoapSimSoft*, const SoapSimVersion*>> history;
    for (const SoapSimSoft& soft : softs) {
        if (soft.softId == softId && Offered(soft, serialNo) && !soft.noHistory) {
            // The history includes the version that Latest reports, as its first entry. Unknown,
            // unoffered or noHistory software gives an empty result.
            for (const SoapSimVersion* version : VersionsIn(softId, lanId, defaultLanId)) {
                history.emplace_back(&soft, version);
            }
        }
    }
    return history;
}

}  // namespace updatedeck::sim
