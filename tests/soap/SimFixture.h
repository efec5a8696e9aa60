/*
 * Runs the simulated SOAP services on a loopback server, over a few accounts and programs written
 * to a temporary folder. The constructor writes the two ini files, loads them into the service,
 * mounts the service on the server and starts it; Target then gives the endpoint for a path. A
 * test may hand in its own server, for TLS or a request hook, as long as it has not been started.
 */
#pragma once

#include <memory>

#include "SoapSimMount.h"
#include "SoapTestSupport.h"
#include "TestServer.h"
#include "soap/SoapEndpoints.h"
#include "support/TempDir.h"

namespace updatedeck::testing {

// Tests compare against these rows: alice owns 978190000001, bob has an empty e-mail, and
// 978000000009 has a code but belongs to no account.
inline constexpr const char* kAccountsIni =
    "[Account.10001]\n"
    "UserName=alice\nEmail=alice@example.invalid\nMobile=555\nToken=tok-alice\n"
    "Serials=978190000001, 978000000002\n"
    "[Account.10002]\n"
    "UserName=bob\nEmail=\nToken=tok-bob\nSerials=978000000003\n"
    "[SerialCodes]\n"
    "978000000009=653\n";

// Soft 11 has V10.00 and V10.10 under LanId 1001 and V10.05 under LanId 4. Some versions leave out
// fields such as FileSize or UpdateTime.
inline constexpr const char* kCatalogueIni =
    "[Soft.11]\nKind=diag\nName=BENZ\nVehicleType=car\n"
    "[Soft.12]\nKind=diag\nName=FORD\nSerials=978000000002\n"
    "[Soft.50]\nKind=public\nName=SYSTEM\n"
    "[Version.1100]\nSoftId=11\nLanId=1001\nVersionNo=V10.00\nUpdateTime=2025-01-01 10:00:00\n"
    "FileSize=100\nPackage=BENZ_V10.00.zip\n"
    "[Version.1101]\nSoftId=11\nLanId=1001\nVersionNo=V10.10\nUpdateTime=2025-06-01 10:00:00\n"
    "FileSize=110\n"
    "[Version.1102]\nSoftId=11\nLanId=4\nVersionNo=V10.05\nUpdateTime=2025-03-01 10:00:00\n"
    "[Version.1200]\nSoftId=12\nLanId=1001\nVersionNo=V2.00\n"
    "[Version.5000]\nSoftId=50\nLanId=1002\nVersionNo=V1.00\n"
    "[Version.5001]\nSoftId=50\nLanId=1001\nVersionNo=V1.01\n";

// The simulator's SOAP services on a loopback server, over a small catalogue.
class SimFixture {
  public:
    explicit SimFixture(std::unique_ptr<TestServer> server = std::make_unique<TestServer>()) {
        folder_.write("accounts.ini", kAccountsIni);
        folder_.write("catalogue.ini", kCatalogueIni);
        service_ = std::make_unique<sim::SoapSimService>(
            sim::SoapSimCatalogue::Load(folder_.path()), kTestNamespace);
        server_ = std::move(server);
        sim::MountSoapServices(server_->server(), *service_);
        server_->Start();
    }
    ~SimFixture() {
        service_->Stop();  // ends delayed answers before the server waits for its threads
        // The server was mounted over *service_, so it ends while the service still exists.
        server_.reset();
    }

    sim::SoapSimService& service() { return *service_; }
    SoapTarget Target(const std::string& path = "/services/productService") const {
        return SoapTarget{server_->Url(path), true};
    }

  private:
    TempDir folder_;
    std::unique_ptr<sim::SoapSimService> service_;
    std::unique_ptr<TestServer> server_;
};

}  // namespace updatedeck::testing
