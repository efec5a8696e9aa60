#include "SoapDemoCatalogue.h"

#include <filesystem>

#include "app/AtomicFile.h"

namespace updatedeck::sim {
namespace {

// The demo account of SimAccounts owns these scanners.
constexpr const char* kDemoAccounts = R"([Account.10001]
UserName=demo
Email=demo@updatedeck.invalid
Mobile=5550100
Serials=968390000101, 968390000110, 978190000001

[SerialCodes]
968390000199=650
968390000198=651
)";

constexpr const char* kDemoCatalogue = R"([Soft.1]
Kind=public
Name=PUBLIC
VehicleType=public
Area=All
Explain=Public package
PackageId=PUB

[Soft.11]
Kind=diag
Name=BENZ
VehicleType=car
Area=Europe
Explain=Diagnostic software
PackageId=P11

[Soft.12]
Kind=diag
Name=TOYOTA
VehicleType=car
Area=Asia
Explain=Diagnostic software
PackageId=P12

[Soft.13]
Kind=diag
Name=USA FORD
VehicleType=car
Area=America
Explain=Diagnostic software
PackageId=P13

[Version.101]
SoftId=1
LanId=1001
VersionNo=V2.10
UpdateTime=2026-10-01 09:00:00
FileSize=120
Package=PUBLIC_V2_10_EN.zip

[Version.1101]
SoftId=11
LanId=1001
VersionNo=V10.10
UpdateTime=2026-06-01 10:00:00
FileSize=110
Package=BENZ_V10_10_EN.zip

[Version.1102]
SoftId=11
LanId=1001
VersionNo=V10.20
UpdateTime=2026-09-15 10:00:00
FileSize=112
Package=BENZ_V10_20_EN.zip

[Version.1103]
SoftId=11
LanId=1
VersionNo=V10.20
UpdateTime=2026-09-15 10:00:00
FileSize=112
Package=BENZ_V10_20_DE.zip

[Version.1201]
SoftId=12
LanId=1001
VersionNo=V11.20
UpdateTime=2026-08-20 08:30:00
FileSize=98
Package=TOYOTA_V11_20_EN.zip

[Version.1301]
SoftId=13
LanId=1001
VersionNo=V9.05
UpdateTime=2026-07-11 14:00:00
FileSize=87
Package=FORD_V9_05_EN.zip
)";

}  // namespace

bool WriteDemoCatalogue(const std::string& dataDir, std::string& error) {
    const std::string accounts = dataDir + "/accounts.ini";
    const std::string catalogue = dataDir + "/catalogue.ini";
    std::error_code ignored;
    if (std::filesystem::exists(accounts, ignored) || std::filesystem::exists(catalogue, ignored)) {
        return true;
    }
    std::filesystem::create_directories(dataDir, ignored);
    for (const auto& [path, text] :
         {std::pair{accounts, kDemoAccounts}, std::pair{catalogue, kDemoCatalogue}}) {
        const FileResult written = WriteFileAtomically(path, text);
        if (!written.ok) {
            error = written.error;
            return false;
        }
    }
    return true;
}

}  // namespace updatedeck::sim
