#pragma once

namespace updatedeck {

// Disables the window's controls while a run goes on and enables them again at its end, so that
// a second run cannot start meanwhile. Workers may call it from their own thread.
class ControlsEnabler {
  public:
    virtual ~ControlsEnabler() = default;
    virtual void SetControlsEnabled(bool enable) = 0;
};

class NullControlsEnabler : public ControlsEnabler {
  public:
    void SetControlsEnabled(bool) override {}
};

}  // namespace updatedeck
