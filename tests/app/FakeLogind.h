#pragma once

#include <systemd/sd-bus.h>

#include "support/FakeBusService.h"

#include <mutex>
#include <string>
#include <vector>

namespace updatedeck::testing {

// logind's Inhibit call on a private bus, served on a thread of its own. Each lock it grants is
// the write end of a pipe, as logind's is: it counts as held for as long as any copy of that end
// is open, which the fake sees on the read end it keeps.
class FakeLogind {
  public:
    struct InhibitCall {
        std::string what, who, why, mode;
        bool operator==(const InhibitCall&) const = default;
    };

    // How the fake answers Inhibit: with a lock; with an error, as logind does for a caller that
    // may not inhibit; or never, as a logind that hangs.
    enum class Answer { Grant, Refuse, Stall };

    // Takes logind's name on the bus at `address`.
    FakeLogind(const std::string& address, Answer answer = Answer::Grant);
    ~FakeLogind();
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    bool Ready() const { return service_.ready(); }
    std::vector<InhibitCall> Calls() const;
    // Locks granted and not yet let go by every holder.
    int HeldLocks() const;

  private:
    static const sd_bus_vtable kManager[];
    static int OnInhibit(sd_bus_message* message, void* self, sd_bus_error* error);
    int Inhibit(sd_bus_message* message, sd_bus_error* error);

    Answer answer_;
    mutable std::mutex mutex_;
    std::vector<InhibitCall> calls_;
    std::vector<int> readEnds_;
    FakeBusService service_;  // last: it calls into the members above
};

}  // namespace updatedeck::testing
