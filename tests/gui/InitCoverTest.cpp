#include <QLabel>
#include <QTest>
#include <chrono>
#include <future>

#include "GuiFixture.h"
#include "app/Texts.h"
#include "gui/CInitMsgDlg.h"
#include "gui/InitCover.h"
#include "session/UpdateSession.h"

namespace updatedeck {
namespace {

using namespace std::chrono_literals;
using testing::GuiFixture;

class InitCover : public GuiFixture {};

TEST_F(InitCover, SlowPhaseKeepsTheGuiRunningBehindAModalCover) {
    const LanguageTexts french(LanguageFile(dir.path(), "French"));
    int ticks = 0;
    QString modalDuringWork;
    QString textDuringWork;
    // The work lasts until the GUI thread has ticked a few times under the cover (or a
    // generous bound), however slowly the machine runs.
    std::promise<void> ticked;
    std::shared_future<void> tickedOften = ticked.get_future().share();
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* modal = QApplication::activeModalWidget()) {
            modalDuringWork = modal->objectName();
            textDuringWork = static_cast<CInitMsgDlg*>(modal)->messageText();
        }
        if (++ticks == 4) {
            ticked.set_value();
        }
    });
    timer.start();
    RunCovered(nullptr, french, [tickedOften] { tickedOften.wait_for(20s); });
    timer.stop();

    EXPECT_GT(ticks, 3) << "the GUI thread stopped while the work ran";
    EXPECT_EQ(modalDuringWork, "CInitMsgDlg");
    EXPECT_EQ(textDuringWork.toStdString(),
              LoadText(LanguageFile(dir.path(), "French"), "InitMsgDlg", "InitMsg"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(InitCover, PhaseThatEndsBeforeTheWindowIsShownStillClosesIt) {
    const auto phase = std::make_shared<ManualResetEvent>();
    phase->Set();
    CInitMsgDlg cover(LanguageTexts(), phase);
    cover.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cover.isVisible(); }, 5000));
    EXPECT_EQ(cover.result(), QDialog::Accepted);
}

TEST_F(InitCover, OnlyTheEndOfThePhaseClosesTheWindow) {
    const auto phase = std::make_shared<ManualResetEvent>();
    CInitMsgDlg cover(LanguageTexts(), phase);
    cover.show();
    cover.close();
    QTest::keyClick(&cover, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(cover.isVisible());
    phase->Set();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cover.isVisible(); }, 5000));
}

// With no language picked the cover speaks the session's, the locale's, as every window does.
TEST_F(InitCover, SpeaksTheSessionsLanguageWhenNoneIsPicked) {
    const UpdateSession session(dir.path());
    CInitMsgDlg cover(session.texts(), std::make_shared<ManualResetEvent>());
    EXPECT_EQ(cover.messageText().toStdString(),
              LoadText(LanguageFile(dir.path(), "German"), "InitMsgDlg", "InitMsg"));
}

}  // namespace
}  // namespace updatedeck
