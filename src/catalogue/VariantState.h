#pragma once

#include <string>
#include <vector>

#include "VariantLayout.h"

namespace updatedeck {

// The variant controls as the loads and the download run read them. The window captures one on
// its own thread; the command line and tests fill it directly.
struct VariantState {
    VariantLayoutKind layout = VariantLayoutKind::Radios;
    VariantRadio checkedRadio = VariantRadio::BenzObd;
    std::string combinationText;
    // Language ids as decimal texts, in the order the check boxes were ticked.
    std::vector<std::string> languageSelection;
};

// Reads the current variant for workers that run while the user may change it (the history
// prefetch). The window's implementation asks its own thread; it must be safe to call from any
// thread.
class VariantSource {
  public:
    virtual ~VariantSource() = default;
    virtual VariantState CurrentVariant() = 0;
};

// A variant that does not change.
class FixedVariantSource : public VariantSource {
  public:
    explicit FixedVariantSource(VariantState state) : state_(std::move(state)) {}
    VariantState CurrentVariant() override { return state_; }

  private:
    VariantState state_;
};

}  // namespace updatedeck
