#include "MainWindowState.h"

#include <algorithm>

namespace updatedeck {

MainWindowState::~MainWindowState() {
    StopPrefetch();
}

void MainWindowState::SetLayout(VariantLayoutKind layout) {
    variant_.layout = layout;
    Publish();
}

void MainWindowState::CheckRadio(VariantRadio radio) {
    variant_.checkedRadio = radio;
    Publish();
}

void MainWindowState::SetCombinationText(const std::string& text) {
    variant_.combinationText = text;
    Publish();
}

void MainWindowState::SetLanguageChosen(const std::string& lanId, bool chosen) {
    std::vector<std::string>& selection = variant_.languageSelection;
    if (!chosen) {
        std::erase(selection, lanId);
    } else if (std::find(selection.begin(), selection.end(), lanId) == selection.end()) {
        selection.push_back(lanId);
    }
    Publish();
}

void MainWindowState::Publish() {
    std::lock_guard lock(publishedMutex_);
    published_ = variant_;
}

VariantState MainWindowState::CurrentVariant() {
    std::lock_guard lock(publishedMutex_);
    return published_;
}

bool MainWindowState::EndBusy() {
    busy_ = false;
    return deviceCheckPending_;
}

bool MainWindowState::AdmitDeviceCheck(bool held) {
    deviceCheckPending_ = busy_ || held;
    return !deviceCheckPending_;
}

void MainWindowState::StartPrefetch(PrefetchWork work) {
    StopPrefetch();
    prefetchDone_ = false;
    prefetch_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
        work(*this, stop);
        prefetchDone_ = true;
    });
}

void MainWindowState::StopPrefetch(const std::function<void()>& serveWindow) {
    if (!prefetch_.joinable()) {
        return;
    }
    prefetch_.request_stop();
    while (serveWindow && !prefetchDone_) {
        serveWindow();
    }
    prefetch_.join();
}

}  // namespace updatedeck
