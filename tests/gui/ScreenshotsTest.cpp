// Pictures of the sign-in windows for review, in English and in Chinese: run with
// UPDATEDECK_SCREENSHOTS=FOLDER (under xvfb-run with a CJK font installed); skipped otherwise.
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "FakeTransport.h"
#include "GuiFixture.h"
#include "gui/CDlgUserPassword.h"
#include "gui/CDloginDlg.h"
#include "gui/CRegisterDlg.h"
#include "net/AccountApi.h"
#include "session/UpdateSession.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

class Screenshots : public testing::GuiFixture {
  protected:
    static void Save(QWidget& window, const std::string& name) {
        window.show();
        QTest::qWait(100);
        window.grab().save(QString::fromStdString(std::string(std::getenv(kFolder)) + "/" + name));
    }
    static constexpr const char* kFolder = "UPDATEDECK_SCREENSHOTS";
};

TEST_F(Screenshots, SignInWindows) {
    if (!std::getenv(kFolder)) {
        GTEST_SKIP() << "set " << kFolder << " to a folder to take pictures";
    }
    for (const char* language : {"English", "Chinese"}) {
        UpdateSession session(dir.path());
        AppContext& context = session.context();
        context.settings.device = {dir.file("sys"), dir.file("dev"), dir.file("mountinfo")};
        testing::RecordingMessageSink messages;
        CDloginDlg::Seams seams;
        seams.messages = &messages;
        seams.watchDevices = false;
        CDloginDlg login(session, seams);
        login.Open();
        login.languageBox()->setCurrentIndex(login.languageBox()->findText(language));
        login.serialBox()->addItem("978190000001(/media/user/TF CARD)");
        login.serialBox()->setCurrentIndex(0);
        QTest::qWait(600);
        Save(login, std::string("login-") + language + ".png");

        context.session.userName = "Qinu978190000653";
        CDlgUserPassword prompt(context.session, session.language(), messages);
        Save(prompt, std::string("password-") + language + ".png");

        UrlTable urls;
        testing::FakeTransport transport([](const FormRequest&) { return FormReply{}; });
        AccountApi accounts(transport, urls, context.session, messages);
        CRegisterDlg account(context.session, session.language(), accounts, messages);
        Save(account, std::string("account-") + language + ".png");
    }
}

}  // namespace
}  // namespace updatedeck
