// The main window's decisions without its widgets: the variant workers read, the device checks
// that wait for the window, and the history prefetch that ends with the window.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "session/MainWindowState.h"

namespace updatedeck {
namespace {

TEST(MainWindowState, DeviceCheckWaitsForTheWindowAndRunsOnceAfter) {
    struct Case {
        const char* what;
        bool busy;
        bool held;  // a run has the controls
        bool runsNow;
    };
    const Case cases[] = {
        {"free window", false, false, true},
        {"blocking work", true, false, false},
        {"a run", false, true, false},
        {"both", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowState state;
        if (c.busy) {
            state.BeginBusy();
        }
        // A burst of notifications while the window cannot take them.
        EXPECT_EQ(state.AdmitDeviceCheck(c.held), c.runsNow);
        EXPECT_EQ(state.AdmitDeviceCheck(c.held), c.runsNow);
        EXPECT_EQ(state.deviceCheckPending(), !c.runsNow);
        if (c.busy) {
            EXPECT_EQ(state.EndBusy(), !c.runsNow) << "the end of the work calls the check in";
        }
        EXPECT_TRUE(state.AdmitDeviceCheck(false)) << "free again, the check runs";
        EXPECT_FALSE(state.deviceCheckPending());
        state.BeginBusy();
        EXPECT_FALSE(state.EndBusy()) << "and only once";
    }
}

TEST(MainWindowState, WorkersReadTheVariantLastPublished) {
    MainWindowState state;
    state.SetLayout(VariantLayoutKind::CheckBoxes);
    state.CheckRadio(VariantRadio::Sprinter);
    state.SetCombinationText("OBDII+English");
    for (const char* lanId : {"4", "1001", "4", "1"}) {
        state.SetLanguageChosen(lanId, true);
    }
    state.SetLanguageChosen("1001", false);
    state.SetLanguageChosen("3", false);

    const VariantState read = state.CurrentVariant();
    EXPECT_EQ(read.layout, VariantLayoutKind::CheckBoxes);
    EXPECT_EQ(read.checkedRadio, VariantRadio::Sprinter);
    EXPECT_EQ(read.combinationText, "OBDII+English");
    EXPECT_EQ(read.languageSelection, (std::vector<std::string>{"4", "1"}))
        << "in the order ticked, each once";
    EXPECT_EQ(state.languageSelection(), read.languageSelection);
}

TEST(MainWindowState, AWorkerNeverReadsAnOlderVariantThanOneItSaw) {
    MainWindowState state;
    constexpr int kChanges = 2000;
    std::atomic<bool> older{false};
    std::jthread worker([&](std::stop_token stop) {
        int seen = -1;
        while (!stop.stop_requested()) {
            const std::string text = state.CurrentVariant().combinationText;
            const int now = text.empty() ? -1 : std::stoi(text);
            older = older || now < seen;
            seen = now;
        }
    });
    for (int i = 0; i < kChanges; ++i) {
        state.SetCombinationText(std::to_string(i));
    }
    worker.request_stop();
    worker.join();
    EXPECT_FALSE(older);
    EXPECT_EQ(state.CurrentVariant().combinationText, std::to_string(kChanges - 1));
}

TEST(MainWindowState, PrefetchReadsTheVariantAndStopsOnClose) {
    MainWindowState state;
    state.SetCombinationText("English+German");
    std::atomic<bool> served{false};
    std::atomic<bool> readVariant{false};
    // Like a prefetch that waits for the window to show a message before it looks at the stop.
    state.StartPrefetch([&](VariantSource& variant, std::stop_token stop) {
        readVariant = variant.CurrentVariant().combinationText == "English+German";
        while (!served) {
            std::this_thread::yield();
        }
        while (!stop.stop_requested()) {
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(state.prefetching());
    state.StopPrefetch([&] { served = true; });
    EXPECT_FALSE(state.prefetching());
    EXPECT_TRUE(readVariant);

    // A window closed with its prefetch still going waits for it instead of leaving it behind.
    std::atomic<bool> ended{false};
    {
        MainWindowState closing;
        closing.StartPrefetch([&](VariantSource&, std::stop_token stop) {
            while (!stop.stop_requested()) {
                std::this_thread::yield();
            }
            ended = true;
        });
    }
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace updatedeck
