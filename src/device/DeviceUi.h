#pragma once

#include "DeviceTexts.h"
#include "app/ControlsEnabler.h"
#include "app/MessageSink.h"
#include "app/ProgressSink.h"

namespace updatedeck {

// What the device steps show the user, and where: the main window and the command-line program
// each pass their own implementations.
struct DeviceUi {
    MessageSink& messages;
    ProgressSink& progress;
    ControlsEnabler& controls;
    DeviceTexts texts;

    void ShowUpgradeFail() const { messages.ShowMessage(texts.upgradeFail, texts.hint); }
    void ShowPortMessage() const { messages.ShowMessage(texts.PortMessage(), texts.hint); }
    void ShowNamesDifferInCase(const std::string& first, const std::string& second) const {
        messages.ShowMessage(texts.NamesDifferInCase(first, second), texts.hint);
    }
    // No line break after the sentence: screen readers read it as part of the box's name.
    void ShowUpgradeSuccess() const {
        messages.ShowInformation(texts.upgradeSuccess, texts.hintInfo);
    }
};

}  // namespace updatedeck
