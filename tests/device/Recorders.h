/*
 * Replaces the user-facing side of the device code in tests: the two recorders note what they are
 * told, in order, and TestTexts supplies fixed texts, so a test can compare exact values.
 */
#pragma once

#include <string>
#include <vector>

#include "app/ControlsEnabler.h"
#include "app/ProgressSink.h"
#include "device/DeviceTexts.h"

namespace updatedeck::testing {

// The -1 values mark what has not been set yet. positions keeps the whole history, while position
// holds just the latest value.
struct RecordingProgress : ProgressSink {
    int lower = -1, upper = -1, step = 0, position = -1;
    std::vector<int> positions;
    void SetRange(int l, int u) override { lower = l, upper = u; }
    void SetStep(int s) override { step = s; }
    void SetPosition(int p) override {
        position = p;
        positions.push_back(p);
    }
};

struct RecordingControls : ControlsEnabler {
    std::vector<bool> calls;
    void SetControlsEnabled(bool enable) override { calls.push_back(enable); }
};

// Short, recognisable texts in place of a language file.
inline DeviceTexts TestTexts() {
    DeviceTexts texts;
    texts.upgradeFail = "UpgradeFail";
    texts.upgradeSuccess = "UpgradeSuccess";
    texts.hint = "MessageBoxHint";
    texts.hintInfo = "MessageBoxHintInfo";
    texts.usbInfo = "InitUsbInfo";
    texts.usbHint = "InitUsbHint";
    texts.namesDifferInCase = "NamesDifferInCase {1} {2}";
    return texts;
}

}  // namespace updatedeck::testing
