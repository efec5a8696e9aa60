#include <QLabel>
#include <QTest>
#include <chrono>
#include <thread>

#include "GuiFixture.h"
#include "app/InitDoneEvent.h"
#include "app/Texts.h"
#include "gui/CInitMsgDlg.h"
#include "gui/InitCover.h"

namespace updatedeck {
namespace {

using namespace std::chrono_literals;
using testing::GuiFixture;

class InitCover : public GuiFixture {};

TEST_F(InitCover, SlowPhaseKeepsTheGuiRunningBehindAModalCover) {
    WriteStoredLanguage(dir.path(), "French");
    int ticks = 0;
    QString modalDuringWork;
    QString textDuringWork;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (auto* modal = QApplication::activeModalWidget()) {
            modalDuringWork = modal->objectName();
            textDuringWork = static_cast<CInitMsgDlg*>(modal)->messageText();
        }
    });
    timer.start();
    RunCovered(nullptr, dir.path(), [] { std::this_thread::sleep_for(400ms); });
    timer.stop();

    EXPECT_GT(ticks, 3) << "the GUI thread stopped while the work ran";
    EXPECT_EQ(modalDuringWork, "CInitMsgDlg");
    EXPECT_EQ(textDuringWork.toStdString(),
              LoadText(LanguageFile(dir.path(), "French"), "InitMsgDlg", "InitMsg"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(InitCover, PhaseThatEndsBeforeTheWindowIsShownStillClosesIt) {
    const auto phase = InitDoneEvent::BeginPhase();
    phase->Set();
    CInitMsgDlg cover(dir.path(), phase);
    cover.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cover.isVisible(); }, 5000));
    EXPECT_EQ(cover.result(), QDialog::Accepted);
}

TEST_F(InitCover, OnlyTheEndOfThePhaseClosesTheWindow) {
    const auto phase = InitDoneEvent::BeginPhase();
    CInitMsgDlg cover(dir.path(), phase);
    cover.show();
    cover.close();
    QTest::keyClick(&cover, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_TRUE(cover.isVisible());
    InitDoneEvent::Signal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cover.isVisible(); }, 5000));
}

TEST_F(InitCover, SpeaksTheLocaleLanguageWhenNoneIsStored) {
    CInitMsgDlg cover(dir.path(), InitDoneEvent::BeginPhase());
    EXPECT_EQ(cover.messageText().toStdString(),
              LoadText(LanguageFile(dir.path(), "German"), "InitMsgDlg", "InitMsg"));
}

}  // namespace
}  // namespace updatedeck
