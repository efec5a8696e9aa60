/*
 * Makes two findings in each run, first the bus and then logind, and warns at worst.
 */
#include "SessionCheck.h"

namespace updatedeck {

DoctorReport SessionCheck::Run() const {
    DoctorReport report;
    const bool bus = bus_.SystemBus();
    report.Add({"session.bus",
                {},
                bus ? DoctorStatus::Ok : DoctorStatus::Warn,
                texts_.Get(bus ? "BusPresent" : "BusAbsent"),
                bus ? std::string() : texts_.Get("FixNoSleepInhibitor")});
    // logind is reached over the system bus, so without a bus it is not asked and counts as
    // absent, which gives both warnings.
    const bool logind = bus && bus_.Logind();
    report.Add({"session.logind",
                {},
                logind ? DoctorStatus::Ok : DoctorStatus::Warn,
                texts_.Get(logind ? "LogindPresent" : "LogindAbsent"),
                logind ? std::string() : texts_.Get("FixNoSleepInhibitor")});
    return report;
}

}  // namespace updatedeck
