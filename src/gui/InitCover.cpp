#include "InitCover.h"

#include <QEventLoop>
#include <thread>

#include "CInitMsgDlg.h"

namespace updatedeck {

void RunCovered(QWidget* owner, const LanguageTexts& texts, const std::function<void()>& work) {
    // Each phase its own signal: a cover waits for its own work only.
    const auto phase = std::make_shared<ManualResetEvent>();
    CInitMsgDlg cover(texts, phase, owner);
    QEventLoop loop;
    QObject::connect(&cover, &QDialog::finished, &loop, &QEventLoop::quit);
    cover.show();
    std::jthread worker([&work, phase] {
        if (work) {
            work();
        }
        phase->Set();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace updatedeck
