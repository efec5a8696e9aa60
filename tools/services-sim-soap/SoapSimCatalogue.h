#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace updatedeck::sim {

// The simulator's view of the maker's accounts and software, read from a folder (see
// README.md beside this file for the file formats).

struct SoapSimAccount {
    std::string userId;
    std::string userName;
    std::string email;
    std::string mobile;
    std::string token;
    std::vector<std::string> serials;  // the products registered to the account
};

struct SoapSimSoft {
    int softId = 0;
    bool isPublic = false;
    std::string name;
    std::string vehicleType;
    std::string area;
    std::string explain;
    std::string packageId;
    std::vector<std::string> serials;  // empty: offered to every serial number
    bool noHistory = false;            // the history query finds no version of it
};

struct SoapSimVersion {
    int versionDetailId = 0;
    int softId = 0;
    int lanId = 0;
    std::string versionNo;
    std::string updateTime;
    int fileSize = 0;
    std::string package;  // file the download service serves for this version
    // A diagnostic package's folders below TQ_CORE/VEHICLES ("Benz/V10.10"); empty: the name and
    // version the program reads from the file name.
    std::string leaf;
};

class SoapSimCatalogue {
  public:
    // Reads accounts.ini and catalogue.ini of `folder`; missing files give an empty catalogue.
    static SoapSimCatalogue Load(const std::string& folder);

    const SoapSimAccount* AccountById(const std::string& userId) const;
    const SoapSimAccount* OwnerOf(const std::string& serialNo) const;
    // The result code of getUserInfoBySerialNo for a serial number nobody owns: a code set for
    // it in [SerialCodes], else 658 (unknown serial number).
    int UnownedSerialCode(const std::string& serialNo) const;

    // The latest version of every software of that kind offered to the serial number, in the
    // language wanted or else the fallback language.
    std::vector<std::pair<const SoapSimSoft*, const SoapSimVersion*>> Latest(
        const std::string& serialNo, bool publicSoft, int lanId, int defaultLanId) const;
    // Every version of one software in that language (or the fallback), newest first.
    std::vector<std::pair<const SoapSimSoft*, const SoapSimVersion*>> History(
        const std::string& serialNo, int softId, int lanId, int defaultLanId) const;

    std::vector<SoapSimAccount> accounts;
    std::map<std::string, int> serialCodes;
    std::vector<SoapSimSoft> softs;
    std::vector<SoapSimVersion> versions;

  private:
    bool Offered(const SoapSimSoft& soft, const std::string& serialNo) const;
    std::vector<const SoapSimVersion*> VersionsIn(int softId, int lanId, int defaultLanId) const;
};

}  // namespace updatedeck::sim
