// Pictures of the sign-in windows in every shipped language: each must come out at the window's
// size, with something drawn on it and a caption on every button. UPDATEDECK_SCREENSHOTS=FOLDER
// keeps the pictures for review (under xvfb-run with a CJK font installed for real glyphs).
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <string>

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
    // Shows the window, grabs it and judges the picture; keeps it when a folder is given.
    void Shoot(QWidget& window, const std::string& name) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << name;
        const QImage picture = window.grab().toImage();
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_EQ(picture.size() / picture.devicePixelRatio(), window.size()) << name;
        EXPECT_TRUE(HasMoreThanOneColour(picture)) << name << " is blank";
        for (const QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->isVisible()) {
                EXPECT_FALSE(button->text().isEmpty())
                    << name << ": button " << button->objectName().toStdString();
            }
        }
        if (const char* folder = std::getenv("UPDATEDECK_SCREENSHOTS")) {
            EXPECT_TRUE(picture.save(QString::fromStdString(std::string(folder) + "/" + name)));
        }
        window.hide();
    }

    static bool HasMoreThanOneColour(const QImage& picture) {
        const QRgb first = picture.pixel(0, 0);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixel(x, y) != first) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(Screenshots, SignInWindowsRenderInEveryLanguage) {
    for (const char* language : {"English", "Chinese", "French", "German", "Italian", "Portuguese",
                                 "Russian", "Spanish"}) {
        SCOPED_TRACE(language);
        UpdateSession session(dir.path());
        AppContext& context = session.context();
        context.settings.device = {dir.file("sys"), dir.file("dev"), dir.file("mountinfo")};
        testing::RecordingMessageSink messages;
        CDloginDlg::Seams seams;
        seams.messages = &messages;
        seams.watchDevices = false;
        CDloginDlg login(session, seams);
        login.Open();
        const int index = login.languageBox()->findText(language);
        ASSERT_GE(index, 0);
        login.languageBox()->setCurrentIndex(index);
        login.serialBox()->addItem("978190000001(/media/user/TF CARD)");
        login.serialBox()->setCurrentIndex(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return login.checkButton()->isEnabled(); }, 10000));
        Shoot(login, std::string("login-") + language + ".png");

        context.session.userName = "Qinu978190000653";
        CDlgUserPassword prompt(context.session, session.language(), messages);
        Shoot(prompt, std::string("password-") + language + ".png");

        UrlTable urls;
        testing::FakeTransport transport([](const FormRequest&) { return FormReply{}; });
        AccountApi accounts(transport, urls, context.session, messages);
        CRegisterDlg account(context.session, session.language(), accounts, messages);
        Shoot(account, std::string("account-") + language + ".png");
    }
}

}  // namespace
}  // namespace updatedeck
