#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "net/UrlKeys.h"
#include "session/UpdateSession.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

// The locale a start runs under, for the length of one test.
class ScopedLocale {
  public:
    explicit ScopedLocale(const char* name) {
        if (const char* old = std::getenv("LC_ALL")) {
            old_ = old;
        }
        setenv("LC_ALL", name, 1);
    }
    ~ScopedLocale() {
        if (old_) {
            setenv("LC_ALL", old_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }

  private:
    std::optional<std::string> old_;
};

class UpdateSessionTest : public ::testing::Test {
  protected:
    UpdateSessionTest() {
        for (const char* language : {"English", "German", "French"}) {
            dir.write(std::string("Langs/") + language + ".ini",
                      std::string("[LoginDlg]\nTitle=") + language + " title\n");
        }
    }

    TempDir dir;
};

TEST_F(UpdateSessionTest, TextsFollowTheLanguageOfTheStartAndThePick) {
    struct Case {
        const char* locale;
        const char* pick;  // null: nothing picked
        const char* language;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", nullptr, "German"},
        {"fr_FR.UTF-8", nullptr, "French"},
        {"de_DE.UTF-8", "French", "French"},
        {"en_US.UTF-8", "German", "German"},
    };
    for (const Case& c : cases) {
        const ScopedLocale locale(c.locale);
        UpdateSession session(dir.path());
        if (c.pick) {
            session.SetLanguage(c.pick);
        }
        const std::string label = std::string(c.locale) + " " + (c.pick ? c.pick : "-");
        EXPECT_EQ(session.language(), c.language) << label;
        EXPECT_EQ(session.texts().Get("LoginDlg", "Title"), std::string(c.language) + " title")
            << label;
    }
}

TEST_F(UpdateSessionTest, EachSessionHasItsOwnUrlTable) {
    const std::string key(UrlTableKeys().front());
    dir.write("UrlXiaFa.ini", "[url]\n" + key + "=https://one.test/a\n");
    UpdateSession first(dir.path());
    first.urls().Load(dir.file("UrlXiaFa.ini"));
    const UpdateSession second(dir.path());
    EXPECT_EQ(first.urls().Value(key), "https://one.test/a");
    EXPECT_EQ(second.urls().Value(key), "") << "a second run starts without addresses";
}

TEST_F(UpdateSessionTest, ScannerConnectionTakesTheSettingsRootsAndReplacesTheEarlierOne) {
    UpdateSession session(dir.path());
    EXPECT_EQ(session.scanner(), nullptr);
    session.context().settings.device.sysRoot = dir.file("sys");
    session.context().settings.device.devRoot = dir.file("dev");
    ScannerConnection& first = session.ConnectScanner(nullptr);
    EXPECT_EQ(first.FindPort(), "") << "no scanner announced under the roots";
    ScannerConnection& second =
        session.ConnectScanner(nullptr, {.findPort = [] { return std::string("/dev/ttyACM7"); }});
    EXPECT_EQ(session.scanner(), &second);
    EXPECT_EQ(second.FindPort(), "/dev/ttyACM7");
}

}  // namespace
}  // namespace updatedeck
