#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace updatedeck::testing {

// Whether this machine can make every card the tests need (mounts, device nodes, a FUSE file
// system): root with /dev/fuse, as on CI. There a case that cannot be made is a failure, since
// a skip would hide that the case never ran where it must.
inline bool MakesEveryCard() {
    return geteuid() == 0 && access("/dev/fuse", F_OK) == 0;
}

// The cases of one test this machine cannot make, with why: a failure each where every card can
// be made; elsewhere the test goes on with its other cases and ends as skipped, naming them.
class SkippedCases {
  public:
    void Add(const std::string& what, const std::string& why) {
        if (MakesEveryCard()) {
            ADD_FAILURE() << what << " was not run: " << why;
            return;
        }
        reasons_ += (reasons_.empty() ? "" : "; ") + what + ": " + why;
    }
    bool empty() const { return reasons_.empty(); }
    const std::string& reasons() const { return reasons_; }

  private:
    std::string reasons_;
};

}  // namespace updatedeck::testing

// Ends the test: a failure where every card can be made, a skip with the reason elsewhere.
#define UPDATEDECK_SKIP_OR_FAIL(reason)                \
    do {                                               \
        const std::string skipReason = (reason);       \
        if (::updatedeck::testing::MakesEveryCard()) { \
            FAIL() << "not run: " << skipReason;       \
        }                                              \
        GTEST_SKIP() << skipReason;                    \
    } while (false)

// Ends the test as skipped with the reasons of the cases this machine could not make.
#define UPDATEDECK_SKIP_IF_ANY(skipped)          \
    do {                                         \
        if (!(skipped).empty()) {                \
            GTEST_SKIP() << (skipped).reasons(); \
        }                                        \
    } while (false)
