// Text from a service reaches the user's message boxes as written: markup and links in an
// account service's explanation or a network error text are not rendered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "FakeTransport.h"
#include "gui/QtMessageSink.h"
#include "net/AccountApi.h"
#include "net/UrlTable.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

// Bold text, a link and an image are all things a label on AutoText would render. The text must
// stay equal to debug_msg in the first case below once JSON has turned each \" into a plain quote.
constexpr const char* kMarkup =
    "<b>Refused</b> <a href=\"http://renew.example/\">renew here</a><img src=\"x.png\">";

// The defaults differ from what the test expects, so if no box appears the checks fail instead of
// passing on leftovers.
struct ShownBox {
    Qt::TextFormat boxFormat = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString labelText;
};

// Reads the next message box the event loop shows, then closes it.
void ReadNextBox(ShownBox& shown) {
    // Has to be called before the code that opens the box. That code blocks in the box's own event
    // loop, which is where this timer fires; accept() then ends the loop and lets the caller go
    // on. The ShownBox must outlive the timer.
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        shown.boxFormat = box->textFormat();
        // This is the object name Qt gives the text label inside a message box. Reading the label
        // shows what is really displayed, not only what was asked of the box.
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            shown.labelFormat = label->textFormat();
            shown.labelText = label->text();
        }
        box->accept();
    });
}

TEST(ServerText, MessageBoxesShowServiceMarkupAsWritten) {
    // The two rows reach the box by different routes: an explanation inside a reply that did
    // arrive, and the error text of a request that failed in transport.
    const struct {
        const char* name;
        FormReply reply;
    } cases[] = {
        {"account service explanation",
         testing::OkReply(std::string(R"({"code":2,"debug_msg":")") +
                          R"(<b>Refused</b> <a href=\"http://renew.example/\">renew here</a>)"
                          R"(<img src=\"x.png\">"})")},
        {"network error text", {FormOutcome::TransportError, 0, {}, kMarkup}},
    };
    testing::TempDir dir;
    UrlTable urls;
    urls.Load(dir.write("UrlXiaFa.ini", "[url]\nreg_user=https://127.0.0.1:9/register\n"));
    for (const auto& c : cases) {
        testing::FakeTransport transport([&](const FormRequest&) { return c.reply; });
        SessionState session;
        QtMessageSink messages;
        AccountApi accounts(transport, urls, session, messages);
        ShownBox shown;
        ReadNextBox(shown);
        std::string result;
        // Returns only after the timer has closed the box, so shown is filled in by the next line.
        EXPECT_FALSE(accounts.AccountCreate("name", "pw", "a@b.test", result, "Title"));
        EXPECT_EQ(shown.boxFormat, Qt::PlainText) << c.name;
        EXPECT_EQ(shown.labelFormat, Qt::PlainText) << c.name;
        EXPECT_EQ(shown.labelText, QString::fromUtf8(kMarkup)) << c.name;
    }
}

}  // namespace
}  // namespace updatedeck
