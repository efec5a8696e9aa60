/*
 * Seeds a data folder with two INI texts held as string literals, one for accounts and scanners,
 * one for software and versions. The texts depend on each other: a version points to its software
 * by number, so Version.1103 with SoftId=11 belongs to Soft.11, BENZ. SMART and SPRINTER name two
 * serials that account 10001 also lists, so a changed serial has to change in both texts. Sorting
 * the software sections by number would move TOYOTA and USA FORD ahead of SMART and SPRINTER and
 * so change the reply order.
 */
#include "SoapDemoCatalogue.h"

#include <filesystem>

#include "app/AtomicFile.h"

namespace updatedeck::sim {
namespace {

// The demo account of SimAccounts owns these scanners: one of each variant layout (Benz
// family 01, other 05, OBDII only 13, check boxes 17 and prefix 97819) and the card's 10.
constexpr const char* kDemoAccounts = R"([Account.10001]
UserName=demo
Email=demo@updatedeck.invalid
Mobile=5550100
Serials=968390000101, 968390000105, 968390000110, 968390000113, 968390000117, 978190000001

[Account.10002]
UserName=noemail
Mobile=5550102
Serials=978190000007

[SerialCodes]
968390000199=650
968390000198=651
978190000650=650
978190000652=652
978190000401=401
978190000500=500
978190000501=501
978190000658=658
978190000999=-1
978190000653=653
968390000102=653
978190000654=654
)";

// Reply order is file order: the Benz family gets BENZ, SMART and SPRINTER at positions 1 to 3;
// BENZ has V11.30, V11.20 and V11.10 in English and in German, so that the Benz+OBDII variant,
// which offers nothing past V11.20, still shows BENZ to a German window (whose lists are asked in
// German); VOLVO has no history; public packages of both groups.
constexpr const char* kDemoCatalogue = R"([Soft.1]
Kind=public
Name=Scanner OBDII
VehicleType=public
Area=All
Explain=Public package
PackageId=PUB

[Soft.2]
Kind=public
Name=Scanner NoOBD
VehicleType=public
Area=All
Explain=Public package
PackageId=PUBN

[Soft.11]
Kind=diag
Name=BENZ
VehicleType=car
Area=Europe
Explain=Diagnostic software
PackageId=BENZ

[Soft.14]
Kind=diag
Name=SMART
VehicleType=car
Area=Europe
Explain=Diagnostic software
PackageId=SMART
Serials=968390000101, 978190000001

[Soft.15]
Kind=diag
Name=SPRINTER
VehicleType=car
Area=Europe
Explain=Diagnostic software
PackageId=SPRINTER
Serials=968390000101, 978190000001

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

[Soft.16]
Kind=diag
Name=VOLVO
VehicleType=car
Area=Europe
Explain=Diagnostic software
PackageId=P16
History=none

[Soft.17]
Kind=diag
Name=AUDI
VehicleType=car
Area=Europe
Explain=Diagnostic software
PackageId=P17

[Version.101]
SoftId=1
LanId=1001
VersionNo=V02.10
UpdateTime=2026-10-01 09:00:00
FileSize=120
Package=PUBLIC_V02_10.zip

[Version.102]
SoftId=1
LanId=1002
VersionNo=V02.10
UpdateTime=2026-10-01 09:00:00
FileSize=120
Package=PUBLIC_V02_10_CN.zip

[Version.201]
SoftId=2
LanId=1001
VersionNo=V02.05
UpdateTime=2026-09-20 09:00:00
FileSize=118
Package=PUBLICN_V02_05.zip

[Version.1101]
SoftId=11
LanId=1001
VersionNo=V11.10
UpdateTime=2026-04-01 10:00:00
FileSize=110
Package=BENZ_V11_10.zip

[Version.1102]
SoftId=11
LanId=1001
VersionNo=V11.20
UpdateTime=2026-06-01 10:00:00
FileSize=112
Package=BENZ_V11_20.zip

[Version.1103]
SoftId=11
LanId=1001
VersionNo=V11.30
UpdateTime=2026-09-15 10:00:00
FileSize=114
Package=BENZ_V11_30.zip

[Version.1109]
SoftId=11
LanId=1
VersionNo=V11.10
UpdateTime=2026-04-01 10:00:00
FileSize=110
Package=BENZ_V11_10_DE.zip

[Version.1110]
SoftId=11
LanId=1
VersionNo=V11.20
UpdateTime=2026-06-01 10:00:00
FileSize=112
Package=BENZ_V11_20_DE.zip

[Version.1111]
SoftId=11
LanId=1
VersionNo=V11.30
UpdateTime=2026-09-15 10:00:00
FileSize=114
Package=BENZ_V11_30_DE.zip

[Version.1121]
SoftId=11
LanId=4
VersionNo=V11.20
UpdateTime=2026-06-01 10:00:00
FileSize=112
Package=BENZ_V11_20_FR.zip

[Version.1401]
SoftId=14
LanId=1001
VersionNo=V03.00
UpdateTime=2026-05-02 10:00:00
FileSize=60
Package=SMART_V03_00.zip

[Version.1402]
SoftId=14
LanId=1001
VersionNo=V03.10
UpdateTime=2026-08-02 10:00:00
FileSize=61
Package=SMART_V03_10.zip

[Version.1501]
SoftId=15
LanId=1001
VersionNo=V05.00
UpdateTime=2026-05-03 10:00:00
FileSize=70
Package=SPRINTER_V05_00.zip

[Version.1502]
SoftId=15
LanId=1001
VersionNo=V05.20
UpdateTime=2026-08-03 10:00:00
FileSize=72
Package=SPRINTER_V05_20.zip

[Version.1201]
SoftId=12
LanId=1001
VersionNo=V11.20
UpdateTime=2026-08-20 08:30:00
FileSize=98
Package=TOYOTA_V11_20.zip

[Version.1202]
SoftId=12
LanId=1002
VersionNo=V11.20
UpdateTime=2026-08-20 08:30:00
FileSize=98
Package=TOYOTA_V11_20_CN.zip

[Version.1301]
SoftId=13
LanId=1001
VersionNo=V09.05
UpdateTime=2026-07-11 14:00:00
FileSize=87
Package=FORD_V09_05.zip

[Version.1601]
SoftId=16
LanId=1001
VersionNo=V04.00
UpdateTime=2026-03-01 12:00:00
FileSize=40
Package=VOLVO_V04_00.zip

[Version.1701]
SoftId=17
LanId=1001
VersionNo=V07.00
UpdateTime=2026-02-01 12:00:00
FileSize=90
Package=AUDI_V07_00.zip

[Version.1702]
SoftId=17
LanId=1001
VersionNo=V07.10
UpdateTime=2026-07-01 12:00:00
FileSize=91
Package=AUDI_V07_10.zip

[Version.1711]
SoftId=17
LanId=1
VersionNo=V07.10
UpdateTime=2026-07-01 12:00:00
FileSize=91
Package=AUDI_V07_10_DE.zip

[Version.1721]
SoftId=17
LanId=5
VersionNo=V07.10
UpdateTime=2026-07-01 12:00:00
FileSize=91
Package=AUDI_V07_10_ES.zip

[Version.1731]
SoftId=17
LanId=3
VersionNo=V07.10
UpdateTime=2026-07-01 12:00:00
FileSize=91
Package=AUDI_V07_10_RU.zip
)";

}  // namespace

// Returns true both when the files were written and when there was nothing to do, so true does not
// mean that the demo data is in place. On false, `error` holds the reason given by the file that
// failed; otherwise it is left as it was. The folder must not be an empty string, since the paths
// would then become /accounts.ini and /catalogue.ini at the root.
bool WriteDemoCatalogue(const std::string& dataDir, std::string& error) {
    const std::string accounts = dataDir + "/accounts.ini";
    const std::string catalogue = dataDir + "/catalogue.ini";
    std::error_code ignored;
    // One existing file is enough to leave the folder alone: with only accounts.ini there,
    // catalogue.ini is not added, so hand-made data never gets mixed with demo data. The overload
    // with an error code does not throw on a path it cannot examine; such a path counts as absent
    // and the writing below goes ahead.
    if (std::filesystem::exists(accounts, ignored) || std::filesystem::exists(catalogue, ignored)) {
        return true;
    }
    // Creates missing parent folders too, and an existing folder is no error. The result can be
    // ignored because a folder that could not be made lets the first write below fail, and that
    // failure is reported.
    std::filesystem::create_directories(dataDir, ignored);
    // Both pairs must have the same type, a string and a character pointer, or the braced list has
    // no type to loop over. Accounts come first, and the loop stops at the first failure, so the
    // catalogue is tried only after the accounts were written.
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
