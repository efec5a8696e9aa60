#pragma once

#include "BusPresence.h"
#include "DoctorReport.h"
#include "DoctorTexts.h"

namespace updatedeck {

// The system bus and logind, through which an install keeps the machine from sleeping. Their
// absence only warns: the install runs, it is just not protected from a suspend.
class SessionCheck {
  public:
    SessionCheck(const BusPresence& bus, const DoctorTexts& texts) : bus_(bus), texts_(texts) {}
    DoctorReport Run() const;

  private:
    const BusPresence& bus_;
    const DoctorTexts& texts_;
};

}  // namespace updatedeck
