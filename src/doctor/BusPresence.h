#pragma once

namespace updatedeck {

// Whether the system bus answers and logind is on it: what the sleep inhibitor needs.
class BusPresence {
  public:
    virtual ~BusPresence() = default;
    virtual bool SystemBus() const = 0;
    virtual bool Logind() const = 0;
};

// Asks the system bus over sd-bus, each question answered or given up within a second or two.
// It only asks whether logind's name has an owner; it takes no inhibitor lock.
class SystemBusPresence : public BusPresence {
  public:
    bool SystemBus() const override;
    bool Logind() const override;
};

}  // namespace updatedeck
