/*
 * Runs work on a worker thread behind a cover window, whose finished signal ends the local event
 * loop.
 */
#include "InitCover.h"

#include <QEventLoop>
#include <thread>

#include "CInitMsgDlg.h"
#include "app/InitDoneEvent.h"

namespace updatedeck {

void RunCovered(QWidget* owner, const std::string& appDir, const std::function<void()>& work) {
    const auto phase = InitDoneEvent::BeginPhase();
    CInitMsgDlg cover(appDir, phase, owner);
    QEventLoop loop;
    QObject::connect(&cover, &QDialog::finished, &loop, &QEventLoop::quit);
    cover.show();
    // Declared last, so its destructor joins the thread before the loop and cover are destroyed.
    std::jthread worker([&work, phase] {
        if (work) {
            work();
        }
        // Set even when work is empty, because the cover waits for it.
        phase->Set();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace updatedeck
