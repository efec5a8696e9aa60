// The Download button of the main window against the services simulator in this process: the
// card chooser, the run on a worker while the window stays responsive, the files on the card.
#include <zlib.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

#include "GuiFixture.h"
#include "OtherVersionCase.h"
#include "RunRefusalCases.h"
#include "ScannerRunner.h"
#include "app/AppSettings.h"
#include "app/DesktopNotifier.h"
#include "app/Texts.h"
#include "catalogue/CatalogueListView.h"
#include "download/DownloadRunAssembly.h"
#include "gui/CComboListCtrl.h"
#include "gui/CUpdateDeckDlg.h"
#include "net/CurlHttpTransport.h"
#include "net/HttpOptions.h"
#include "net/UrlTable.h"
#include "session/UpdateSession.h"
#include "storage/CardContentCheck.h"
#include "storage/CardEjector.h"
#include "storage/CardIdentity.h"
#include "storage/InstallHistory.h"
#include "storage/RemovableDrives.h"
#include "support/RecordingMessageSink.h"
#include "support/SimulatorStart.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::GuiFixture;
using testing::RecordingMessageSink;
using testing::ScannerRunner;
using testing::TempDir;

// The virtual card is the only removable drive of this machine.
struct OneCard : DriveList {
    // Read at each query, so SetUp can fill it in after the fixture's members have been
    // constructed.
    std::string card;
    DriveListResult FindRemovableDrives() const override { return {true, {}, {card}}; }
};

// The desktop's notices, as the user would see them come.
struct RecordingNotifier : DesktopNotifier {
    void Notify(const std::string& summary, const std::string& body) override {
        notices.push_back(summary + "|" + body);
    }
    std::vector<std::string> notices;
};

// A card reader that can, or cannot, be ejected; `failure` says why ejecting fails. `during`,
// when set, runs inside each call ("CanEject", "Eject"), as long as the system would take.
struct FakeEjector : CardEjector {
    bool CanEject(const std::string&) override {
        if (during) {
            during("CanEject");
        }
        return ejectable;
    }
    std::string Eject(const std::string& mountPoint) override {
        if (during) {
            during("Eject");
        }
        ejected.push_back(mountPoint);
        return failure;
    }
    bool ejectable = false;
    std::string failure;
    std::vector<std::string> ejected;
    std::function<void(const std::string& call)> during;
};

// Texts one to a line, for a failure's message.
std::string OneText(const std::vector<std::string>& texts) {
    std::string text;
    for (const std::string& line : texts) {
        text += line + "\n";
    }
    return text;
}

// The real HTTP, naming the packages it fetched as the server names them.
class FetchedPackages : public HttpTransport {
  public:
    explicit FetchedPackages(HttpOptions options) : http_(std::move(options)) {}
    FormReply SendFormRequest(const FormRequest& request) override {
        return http_.SendFormRequest(request);
    }
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) override {
        NamedReceiver named(receiver);
        FormReply reply = http_.SendFileRequest(request, named);
        std::lock_guard lock(mutex_);
        names_.push_back(named.name);
        return reply;
    }
    std::vector<std::string> names() const {
        std::lock_guard lock(mutex_);
        return names_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        names_.clear();
    }

  private:
    struct NamedReceiver : FileReplyReceiver {
        explicit NamedReceiver(FileReplyReceiver& inner) : inner(inner) {}
        bool OnHead(const FileReplyHead& head) override {
            name = head.contentDisposition.substr(head.contentDisposition.rfind('=') + 1);
            return inner.OnHead(head);
        }
        bool OnBodyPiece(std::string_view piece) override { return inner.OnBodyPiece(piece); }
        FileReplyReceiver& inner;
        std::string name;
    };

    CurlHttpTransport http_;
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
};

class MainWindowDownload : public GuiFixture {
  protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        sim::SimOptions options;
        options.dataDir = simDir.path();
        ASSERT_TRUE(testing::StartSimulatorOnFreePorts(simulator, options));
        std::string error;
        ASSERT_TRUE(simulator->PrepareAppFolder(dir.path(), error)) << error;
        dir.write("UrlXiaFa.ini", testing::UrlTableFile(*simulator));
        session.urls().Load(dir.file("UrlXiaFa.ini"));

        WriteStoredLanguage(dir.path(), "English");

        session.SetLanguage("English");
        context.settings = LoadAppSettings(dir.path());
        const auto demo = simulator->State().accounts.Find(sim::SimAccounts::kDemoName);
        ASSERT_TRUE(demo);
        context.session.appDir = dir.path();
        context.session.userId = demo->userId;
        context.session.token = demo->token;
        context.session.loginPassword = sim::SimAccounts::kDemoPassword;
        context.session.serialNo = context.session.serialText = "968390000105";
        fs::create_directories(card.file("HB2"));
        drives.card = card.path();
    }

    // A scanner on a pseudo-terminal, its received files kept in "store".
    scanner::ScannerConfig Scanner(const std::string& serial) const {
        scanner::ScannerConfig config;
        config.sysRoot = dir.file("sys");
        config.devRoot = dir.file("dev");
        config.storeDir = dir.file("store");
        // The second identity field is the serial number. An empty one makes a scanner that
        // answers but has no number to give.
        config.identity[1] = serial;
        return config;
    }
    std::vector<std::string> ScannerFiles() const {
        std::vector<std::string> names;
        // A missing folder means that nothing was received and gives an empty list, where the
        // iterator would throw.
        if (fs::is_directory(dir.file("store/files"))) {
            for (const auto& entry : fs::directory_iterator(dir.file("store/files"))) {
                names.push_back(entry.path().filename().string());
            }
        }
        // A directory is read in no fixed order; sorting makes the printed list the same from run
        // to run.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Empty `port`: no scanner is seen.
    std::unique_ptr<CUpdateDeckDlg> OpenWindow(const std::string& port = {}) {
        MainWindowParts parts;
        parts.messages = &messages;
        parts.drives = &drives;
        parts.notifier = &notifier;
        parts.ejector = &ejector;
        parts.transport = transport;
        // As on a real machine, a scanner pulled out leaves no port to find.
        parts.findDevicePort = [port] { return fs::exists(port) ? port : std::string(); };
        parts.exitProcess = [this](int status) { exitStatus = status; };
        parts.prefetch = false;
        parts.watchDevices = false;
        auto window = std::make_unique<CUpdateDeckDlg>(session, parts);
        window->Open();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    // Once a run has ended and its last message is gone, nothing says a run is going on.
    static void ExpectProgressAtRest(const CUpdateDeckDlg& window) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return window.controls().progressText->text().isEmpty(); }, 2000))
            << window.controls().progressText->text().toStdString();
        EXPECT_TRUE(window.controls().progressText->accessibleDescription().isEmpty());
        EXPECT_EQ(window.controls().progressBar->value(), window.controls().progressBar->minimum());
    }
    // Opens the list's context menu as a right click does and closes it again.
    static void OpenListMenu(CUpdateDeckDlg& window) {
        QTimer::singleShot(0, [] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                menu->close();
            }
        });
        QWidget* viewport = window.controls().list->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
    }
    // A file on the card and the history's record of the row's install that wrote it.
    void InstalledOnCard(const std::string& row, const std::string& path,
                         const std::string& bytes) const {
        card.write(path, bytes);
        InstallRecord record;
        record.time = "2026-12-14T20:00:00Z";
        record.target = {InstallTarget::Kind::Card, "968390000105", card.path()};
        record.name = record.package = row;
        record.to = "V1.00";
        record.installed = true;
        const auto crc =
            crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        record.files = {{path, bytes.size(), static_cast<std::uint32_t>(crc)}};
        ASSERT_TRUE(InstallHistory::InAppDir(dir.path()).Append(record).ok);
    }
    std::string Text(const char* key, const char* language = "English") const {
        return LoadText(LanguageFile(dir.path(), language), "UpdateDeckDlg", key);
    }
    // The command line's words for the demo scanner's card.
    std::string CardText(const char* key) const {
        return FillPlaceholders(LoadText(LanguageFile(dir.path(), "English"), "Cli", key),
                                {"968390000105(" + card.path() + ")"});
    }

    // A Download of every row onto the card, to its end.
    void DownloadEverything(CUpdateDeckDlg& window) {
        CloseNextModal(QDialog::Accepted);
        QTest::mouseClick(window.controls().downloadButton, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.downloading(); }, 60000));
        ASSERT_EQ(context.session.cardDrive, card.path());
    }
    // A file of the card's `make` folder that a Download wrote.
    std::string CardFileOf(const std::string& make) const {
        for (const auto& entry :
             fs::recursive_directory_iterator(card.file("HB2/VEHICLES/" + make))) {
            if (entry.is_regular_file()) {
                return entry.path().string();
            }
        }
        return {};
    }
    // One byte changed in place, as a failing card changes it.
    static void FlipAByte(const std::string& path) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        char byte = 0;
        ASSERT_TRUE(file.seekg(3) && file.get(byte)) << path;
        file.seekp(3);
        ASSERT_TRUE(file.put(static_cast<char>(byte ^ 0x5a)));
    }
    // "Check card…", its report answered with `repair`, and a repair it starts run to its end,
    // which the repair's report of the card says.
    void CheckCard(CUpdateDeckDlg& window, bool repair) {
        messages.clear();
        messages.choicesOffered.clear();
        messages.takeChoice = repair;
        OpenListMenu(window);
        ASSERT_TRUE(window.controls().checkCardAction->isEnabled());
        window.controls().checkCardAction->trigger();
        const auto ended = [&] {
            const std::vector<std::string> texts = messages.texts();
            if (window.downloading() || texts.empty()) {
                return false;
            }
            return !repair || texts.back().starts_with(CardText("VerifyWhole")) ||
                   texts.back().starts_with(CardText("VerifyDamaged"));
        };
        ASSERT_TRUE(QTest::qWaitFor(ended, 120000)) << OneText(messages.texts());
    }
    CardContentReport CardNow() const {
        return CheckCardContent(card.path(), InstallHistory::InAppDir(dir.path()));
    }
    static bool AnyRowTicked(const CComboListCtrl& list) {
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.item(row, kNameColumn)->data(Qt::CheckStateRole).isValid()) {
                return true;
            }
        }
        return false;
    }

    TempDir simDir;
    TempDir card;
    std::unique_ptr<sim::ServicesSimulator> simulator;
    UpdateSession session{dir.path()};
    AppContext& context = session.context();
    RecordingMessageSink messages;
    OneCard drives;
    RecordingNotifier notifier;
    FakeEjector ejector;
    HttpTransport* transport = nullptr;
    int exitStatus = -1;
};

TEST_F(MainWindowDownload, InstallsOntoTheChosenCardWhileTheWindowStaysResponsive) {
    const auto window = OpenWindow();
    ASSERT_GE(window->controls().list->rowCount(), 2);
    // The progress line's name says what it is; a screen reader hears its words as its
    // description, whole, also when the line shows them shortened to fit.
    bool described = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const QLabel* line = window->controls().progressText;
        const QString shown = line->text();
        const QString words = line->accessibleDescription();
        described = described ||
                    (!shown.isEmpty() &&
                     (words == shown || (shown.contains(u'…') && words.size() > shown.size())));
    });
    probe.start(10);
    CloseNextModal(QDialog::Accepted);
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    ASSERT_TRUE(window->downloading()) << "the click returned before the run ended";
    EXPECT_FALSE(window->controls().downloadButton->isEnabled());
    EXPECT_FALSE(window->controls().quitButton->isEnabled());

    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->downloading(); }, 60000));
    EXPECT_TRUE(described);
    EXPECT_EQ(messages.lines("|"),
              std::vector<std::string>{Text("MessageBoxHintInfo") + "|" + Text("UpgradeSuccess")});
    EXPECT_TRUE(fs::is_directory(card.file("HB2/VEHICLES")));
    EXPECT_FALSE(fs::exists(card.file("TQ_CORE")));
    EXPECT_EQ(ReadCardIdentity(card.path()).serialNo, "968390000105");
    EXPECT_FALSE(fs::exists(dir.file("LogDownload.ini")));
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());
    EXPECT_TRUE(window->controls().quitButton->isEnabled());
    EXPECT_EQ(exitStatus, -1);
    ExpectProgressAtRest(*window);
}

// A run that ends while the user works in another window tells them on the desktop, once; one
// that ends under their eyes does not.
TEST_F(MainWindowDownload, ARunEndingInTheBackgroundPostsOneNotice) {
    std::string service;
    std::string error;
    sim::Fault slow;
    ASSERT_TRUE(sim::ParseFaultSwitch("download:delay=200", service, slow, error)) << error;
    simulator->State().faults.Set(service, slow);
    for (const bool away : {true, false}) {
        SCOPED_TRACE(away ? "in the background" : "in the foreground");
        notifier.notices.clear();
        const auto window = OpenWindow();
        QWidget elsewhere;
        elsewhere.show();
        CloseNextModal(QDialog::Accepted);
        QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
        ASSERT_TRUE(window->downloading());
        QWidget* front = away ? &elsewhere : static_cast<QWidget*>(window.get());
        front->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(front));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->downloading(); }, 60000));
        EXPECT_EQ(notifier.notices, away ? std::vector<std::string>{Text("RunEndedNotice") + "|" +
                                                                    Text("UpgradeSuccess")}
                                         : std::vector<std::string>{});
    }
}

// The success box offers to eject the card only where the card can be ejected; a card that
// cannot be taken out says why.
TEST_F(MainWindowDownload, TheSuccessBoxOffersToEjectAnEjectableCard) {
    struct Case {
        const char* what;
        bool ejectable;
        bool taken;
        std::string failure;
        bool offered;
        bool ejected;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"a card of no ejectable drive", false, true, "", false, false, {Text("UpgradeSuccess")}},
        {"the user leaves it in", true, false, "", true, false, {Text("UpgradeSuccess")}},
        {"the user ejects it", true, true, "", true, true, {Text("UpgradeSuccess")}},
        {"the card is in use",
         true,
         true,
         "target is busy",
         true,
         true,
         {Text("UpgradeSuccess"), FillPlaceholders(Text("EjectFailed"), {"target is busy"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ejector = {};
        ejector.ejectable = c.ejectable;
        ejector.failure = c.failure;
        messages.clear();
        messages.choicesOffered.clear();
        messages.takeChoice = c.taken;
        const auto window = OpenWindow();
        CloseNextModal(QDialog::Accepted);
        QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->downloading(); }, 60000));
        EXPECT_EQ(messages.texts(), c.texts);
        EXPECT_EQ(messages.choicesOffered, c.offered ? std::vector<std::string>{Text("EjectCard")}
                                                     : std::vector<std::string>{});
        EXPECT_EQ(ejector.ejected,
                  c.ejected ? std::vector<std::string>{card.path()} : std::vector<std::string>{});
    }
}

// The card's drive answers slowly, the first time it is asked and while it is taken out: the
// window keeps handling events meanwhile, its controls stay disabled, its close box does not end
// the session, and the progress line tells that the card is being ejected. The outcome follows.
TEST_F(MainWindowDownload, TheWindowKeepsAnsweringWhileTheCardsDriveIsAsked) {
    struct Case {
        const char* what;
        std::string slowCall;
        std::string failure;
        std::optional<std::string> line;  // what the progress line says meanwhile
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"a slow check", "CanEject", "", std::nullopt, {Text("UpgradeSuccess")}},
        {"a slow eject", "Eject", "", Text("EjectingCard"), {Text("UpgradeSuccess")}},
        {"a slow eject that fails",
         "Eject",
         "target is busy",
         Text("EjectingCard"),
         {Text("UpgradeSuccess"), FillPlaceholders(Text("EjectFailed"), {"target is busy"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The drive answers once the window's thread has seen the call waiting: a call made on
        // that thread would never be answered.
        std::promise<void> answer;
        const std::shared_future<void> answered = answer.get_future().share();
        std::atomic<bool> waiting{false};
        std::atomic<bool> answeredInTime{false};
        ejector = {};
        ejector.ejectable = true;
        ejector.failure = c.failure;
        ejector.during = [&, answered](const std::string& call) {
            if (call == c.slowCall) {
                waiting = true;
                answeredInTime =
                    answered.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
            }
        };
        messages.clear();
        messages.choicesOffered.clear();
        messages.takeChoice = true;
        const auto window = OpenWindow();
        std::optional<QString> lineMeanwhile;
        bool controlsMeanwhile = true;
        bool openMeanwhile = false;
        QTimer meanwhile;
        QObject::connect(&meanwhile, &QTimer::timeout, [&] {
            if (!waiting || lineMeanwhile) {
                return;
            }
            lineMeanwhile = window->controls().progressText->accessibleDescription();
            controlsMeanwhile = window->controls().quitButton->isEnabled() ||
                                window->controls().downloadButton->isEnabled();
            window->close();
            openMeanwhile = window->isVisible() && exitStatus == -1;
            answer.set_value();
        });
        meanwhile.start(10);
        CloseNextModal(QDialog::Accepted);
        QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->downloading(); }, 60000));
        EXPECT_TRUE(answeredInTime) << "the window's thread waited for the drive";
        ASSERT_TRUE(lineMeanwhile.has_value());
        if (c.line) {
            EXPECT_EQ(lineMeanwhile->toStdString(), *c.line);
        }
        EXPECT_FALSE(controlsMeanwhile);
        EXPECT_TRUE(openMeanwhile);
        EXPECT_EQ(messages.texts(), c.texts);
        EXPECT_EQ(ejector.ejected, std::vector<std::string>{card.path()});
        EXPECT_TRUE(window->controls().quitButton->isEnabled());
        ExpectProgressAtRest(*window);
    }
}

// The card pulled once the first package is on it, while the next one is held back: one
// message that says so, no try more, and the window's controls back.
TEST_F(MainWindowDownload, APulledCardEndsTheRunWithItsMessage) {
    const auto window = OpenWindow();
    ASSERT_GE(window->controls().list->rowCount(), 2);
    std::string service;
    std::string error;
    sim::Fault slow;
    // Each package is held back long enough that the card is surely gone before the next one
    // comes, however loaded the machine.
    ASSERT_TRUE(sim::ParseFaultSwitch("download:delay=3000", service, slow, error)) << error;
    simulator->State().faults.Set(service, slow);
    CloseNextModal(QDialog::Accepted);
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    ASSERT_TRUE(window->downloading());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fs::exists(card.file("HB2/FIRMWARE/SCANNER.BIN")); }, 60000));
    // The run may still be moving files in: removing a folder it fills can fail once, as
    // pulling a card never does.
    std::error_code busy;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            fs::remove_all(card.path(), busy);
            return !fs::exists(card.path());
        },
        10000))
        << busy.message();

    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->downloading(); }, 60000));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{Text("CardRemoved")});
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());
    EXPECT_TRUE(window->controls().quitButton->isEnabled());
    EXPECT_EQ(exitStatus, -1);
}

TEST_F(MainWindowDownload, CancelledCardChooserStartsNothing) {
    const auto window = OpenWindow();
    CloseNextModal(QDialog::Rejected);
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    EXPECT_FALSE(window->downloading());
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(ReadCardIdentity(card.path()).serialNo.empty());
    EXPECT_EQ(fs::directory_iterator(card.file("HB2")), fs::directory_iterator());
}

// A card whose identity names another scanner is not taken over unasked: the question names
// both serial numbers, and No (the default) leaves the card as it was and starts nothing.
TEST_F(MainWindowDownload, AnotherScannersCardIsOnlyTakenOverWhenTheUserSaysYes) {
    const std::string question =
        FillPlaceholders(Text("TakeOverCard"), {"978190000001", "968390000105"});
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        CardIdentity identity;
        identity.serialNo = "978190000001";
        ASSERT_TRUE(WriteCardIdentity(card.path(), identity).ok);
        messages.clear();
        messages.answerYes = yes;
        const auto window = OpenWindow();
        CloseNextModal(QDialog::Accepted);
        QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->downloading(); }, 60000));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.texts().front(), question);
        EXPECT_EQ(ReadCardIdentity(card.path()).serialNo, yes ? "968390000105" : "978190000001");
        EXPECT_EQ(fs::is_directory(card.file("HB2/VEHICLES")), yes);
    }
}

TEST_F(MainWindowDownload, ACardWithItsSoftwareFolderLinkedElsewhereStartsNothing) {
    TempDir elsewhere;
    fs::remove(card.file("HB2"));
    fs::create_directory_symlink(elsewhere.path(), card.file("HB2"));
    const auto window = OpenWindow();
    CloseNextModal(QDialog::Accepted);
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    EXPECT_FALSE(window->downloading());
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());
    const std::string message =
        LoadText(LanguageFile(dir.path(), "English"), "UpdateDeck", "CardUntrusted");
    ASSERT_NE(message.find("{1}"), std::string::npos);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(message).replace(
                                    message.find("{1}"), 3, "HB2: a symbolic link, not followed")});
    EXPECT_EQ(fs::directory_iterator(elsewhere.path()), fs::directory_iterator());
}

TEST_F(MainWindowDownload, NoLanguageTickedStartsNothingButSaysSo) {
    // A Chinese interface ticks none of the language boxes at the opening.
    WriteStoredLanguage(dir.path(), "Chinese");
    session.SetLanguage("Chinese");
    context.session.serialNo = context.session.serialText = "968390000117";
    const auto window = OpenWindow();
    ASSERT_TRUE(window->controls().languageCheckBox(4)->isVisible());
    ASSERT_TRUE(window->state().languageSelection().empty());
    CloseNextModal(QDialog::Accepted);  // would take the card, were the chooser opened
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    EXPECT_FALSE(window->downloading());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{Text("NoLanguageChosen", "Chinese")});
    EXPECT_NE(Text("NoLanguageChosen", "Chinese"), Text("NoLanguageChosen"));
    EXPECT_TRUE(ReadCardIdentity(card.path()).serialNo.empty());
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());

    messages.clear();
    QCheckBox* french = window->controls().languageCheckBox(4);
    QTest::mouseClick(french, Qt::LeftButton, {}, QPoint(6, french->height() / 2));
    ASSERT_EQ(window->state().languageSelection(), std::vector<std::string>{"4"});
    CloseNextModal(QDialog::Accepted);
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    EXPECT_TRUE(window->downloading()) << "a ticked language lets the run start";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->downloading(); }, 60000));
    EXPECT_EQ(ReadCardIdentity(card.path()).serialNo, "968390000117");
}

// A row the French pass installs in another version than the list offers: the success box says
// so after its success, in the words the command line prints (the same case drives its test).
TEST_F(MainWindowDownload, TheSuccessBoxTellsOfAnotherVersionInstalled) {
    const testing::OtherVersionCase c;
    WriteStoredLanguage(dir.path(), c.language);
    session.SetLanguage(c.language);
    context.session.serialNo = context.session.serialText = c.serial;
    const auto window = OpenWindow();
    const auto click = [&](int lanId) {
        QCheckBox* box = window->controls().languageCheckBox(lanId);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    };
    for (const std::string& ticked : window->state().languageSelection()) {
        click(std::stoi(ticked));
    }
    click(4);
    ASSERT_EQ(window->state().languageSelection(), std::vector<std::string>{"4"});
    messages.clear();
    DownloadEverything(*window);
    const std::string note = c.Expected(dir.path());
    ASSERT_FALSE(note.empty());
    EXPECT_EQ(messages.lines("|"),
              std::vector<std::string>{Text("MessageBoxHintInfo", c.language) + "|" +
                                       Text("UpgradeSuccess", c.language) + "\n\n" + note});
}

// The refusals the command line shows too (the same table drives its test), each with its text
// and nothing written or downloaded.
TEST_F(MainWindowDownload, RefusedRunsShowThePreparationsText) {
    for (const testing::RunRefusalCase& c : testing::RunRefusalCases()) {
        SCOPED_TRACE(c.what);
        WriteStoredLanguage(dir.path(), c.language);
        session.SetLanguage(c.language);
        context.session.serialNo = context.session.serialText = c.serial;
        TempDir elsewhere;
        fs::remove_all(card.file("HB2"));
        if (c.card == testing::OfferedCard::LinkedSoftwareFolder) {
            fs::create_directory_symlink(elsewhere.path(), card.file("HB2"));
        } else {
            fs::create_directories(card.file("HB2"));
        }
        drives.card = c.card == testing::OfferedCard::NoDrive ? std::string() : card.path();
        const auto window = OpenWindow();
        messages.clear();
        CloseNextModal(QDialog::Accepted);  // takes the card, when the chooser opens
        QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(window->downloading());
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.Expected(dir.path())});
        EXPECT_TRUE(ReadCardIdentity(card.path()).serialNo.empty());
        EXPECT_FALSE(fs::exists(card.file("HB2/VEHICLES")));
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
        EXPECT_TRUE(window->controls().downloadButton->isEnabled());
    }
}

TEST_F(MainWindowDownload, DeviceModeSendsTheStagedSoftwareToTheScanner) {
    ScannerRunner scanner(Scanner("968390000105"));
    ASSERT_TRUE(scanner.Started()) << scanner.Error();
    context.session.deviceConnected = true;
    const auto window = OpenWindow(scanner.PortPath());
    ASSERT_EQ(window->state().device().deviceSerialNo, "968390000105");
    ASSERT_GE(window->controls().list->rowCount(), 2);
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    ASSERT_TRUE(window->downloading());

    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->downloading(); }, 60000));
    EXPECT_EQ(messages.lines("|"),
              std::vector<std::string>{Text("MessageBoxHintInfo") + "|" + Text("UpgradeSuccess")});
    const std::vector<std::string> received = ScannerFiles();
    EXPECT_TRUE(std::find(received.begin(), received.end(), "SCANNER.BIN") != received.end())
        << ::testing::PrintToString(received);
    EXPECT_TRUE(std::find(received.begin(), received.end(), "INFO.TXT") != received.end());
    EXPECT_TRUE(std::any_of(received.begin(), received.end(), [](const std::string& name) {
        return name.ends_with(".BIN@1");
    })) << "diagnostic files go to the scanner tagged with their row";
    EXPECT_FALSE(fs::exists(card.file("HB2/VEHICLES"))) << "nothing goes to a card";
    EXPECT_TRUE(ReadCardIdentity(card.path()).serialNo.empty());
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());
    ExpectProgressAtRest(*window);
    EXPECT_EQ(window->controls().deviceLine->text().toStdString(), Text("DeviceInfo"));
}

TEST_F(MainWindowDownload, ScannerPulledDuringTheTransferIsReportedOnceAndShown) {
    scanner::ScannerConfig config = Scanner("968390000105");
    config.disconnectAfterChunks = 2;
    ScannerRunner scanner(config);
    ASSERT_TRUE(scanner.Started()) << scanner.Error();
    context.session.deviceConnected = true;
    const auto window = OpenWindow(scanner.PortPath());
    ASSERT_EQ(window->controls().deviceLine->text().toStdString(), Text("DeviceInfo"));
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->downloading(); }, 60000));
    ASSERT_TRUE(scanner.Stop().HungUp());

    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{Text("InitUsbInfo") + "\r\n" + Text("InitUsbHint")});
    ExpectProgressAtRest(*window);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window->controls().deviceLine->text().toStdString() == Text("DeviceExitInfo");
        },
        5000));
    EXPECT_FALSE(context.session.deviceConnected);
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());

    // Without the scanner, Download goes to the cards.
    messages.clear();
    CloseNextModal(QDialog::Rejected);
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    EXPECT_FALSE(window->downloading());
    EXPECT_TRUE(messages.empty()) << messages.texts().front();
}

TEST_F(MainWindowDownload, WindowFollowsScannersPluggedAndPulled) {
    auto first = std::make_unique<ScannerRunner>(Scanner("968390000105"));
    ASSERT_TRUE(first->Started()) << first->Error();
    context.session.deviceConnected = true;
    const auto window = OpenWindow(first->PortPath());
    const int rows = window->controls().list->rowCount();
    ASSERT_GE(rows, 2);
    const auto lineIs = [&](const char* key) {
        return QTest::qWaitFor(
            [&] { return window->controls().deviceLine->text().toStdString() == Text(key); }, 5000);
    };

    first.reset();
    window->deviceChanged();
    EXPECT_TRUE(lineIs("DeviceExitInfo"));
    EXPECT_FALSE(context.session.deviceConnected) << "card mode works again";
    EXPECT_TRUE(window->state().device().deviceSerialNo.empty());

    // Another scanner: the window keeps the serial number whose list it shows.
    ScannerRunner other(Scanner("968390000113"));
    ASSERT_TRUE(other.Started()) << other.Error();
    window->deviceChanged();
    EXPECT_TRUE(lineIs("DeviceInfo"));
    EXPECT_TRUE(context.session.deviceConnected);
    EXPECT_EQ(window->state().device().deviceSerialNo, "968390000113");
    EXPECT_EQ(window->controls().serialBox->currentText(), "968390000105");
    EXPECT_EQ(window->controls().list->rowCount(), rows);
    EXPECT_TRUE(messages.empty()) << messages.texts().front();
    // Download names the mismatch instead of sending one scanner's software to another.
    QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
    EXPECT_FALSE(window->downloading());
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{Text("DeviceSnError") + "," + Text("DeviceSnErrorHint")});
}

TEST_F(MainWindowDownload, DeviceModeRefusalsStartNothing) {
    struct Case {
        const char* what;
        bool scannerAttached;
        const char* scannerSerial;
        std::string message;
    };
    const Case cases[] = {
        {"no port", false, "", Text("InitUsbInfo") + "\r\n" + Text("InitUsbHint")},
        {"no serial", true, "", Text("DeviceState")},
        {"another scanner", true, "968390000113",
         Text("DeviceSnError") + "," + Text("DeviceSnErrorHint")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        ScannerRunner scanner(Scanner(c.scannerSerial));
        ASSERT_TRUE(scanner.Started()) << scanner.Error();
        context.session.deviceConnected = true;
        const auto window = OpenWindow(c.scannerAttached ? scanner.PortPath() : std::string());
        messages.clear();
        QTest::mouseClick(window->controls().downloadButton, Qt::LeftButton);
        EXPECT_FALSE(window->downloading());
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(window->controls().downloadButton->isEnabled());
        EXPECT_FALSE(fs::exists(dir.file("LogDownload.ini")));
        EXPECT_TRUE(ScannerFiles().empty());
    }
}

// "Check card…" reads the chosen card back against its history: the row whose package lost a
// byte is ticked for the next Download, the whole one is not, and the report names the file.
TEST_F(MainWindowDownload, CheckCardTicksTheRowOfTheDamagedPackage) {
    const auto window = OpenWindow();
    CComboListCtrl* list = window->controls().list;
    ASSERT_GE(list->rowCount(), 3);
    OpenListMenu(*window);
    EXPECT_FALSE(window->controls().checkCardAction->isEnabled()) << "no card is chosen yet";

    ASSERT_TRUE(WriteCardIdentity(card.path(), {"968390000105", "pw"}).ok);
    const std::string damagedFile = "HB2/VEHICLES/A/A.BIN";
    InstalledOnCard(list->CellText(1, kNameColumn).toStdString(), damagedFile, "original bytes");
    InstalledOnCard(list->CellText(2, kNameColumn).toStdString(), "HB2/VEHICLES/B/B.BIN", "whole");
    card.write(damagedFile, "Original bytes");
    context.session.cardDrive = card.path();
    OpenListMenu(*window);
    ASSERT_TRUE(window->controls().checkCardAction->isEnabled());
    EXPECT_EQ(window->controls().checkCardAction->text().toStdString(), Text("CheckCard"));

    window->controls().checkCardAction->trigger();
    EXPECT_EQ(list->item(1, kNameColumn)->checkState(), Qt::Checked);
    EXPECT_FALSE(list->item(2, kNameColumn)->data(Qt::CheckStateRole).isValid());
    ASSERT_EQ(messages.count(), 1u);
    const std::string report = messages.texts()[0];
    EXPECT_TRUE(report.starts_with(Text("CardDamaged"))) << report;
    EXPECT_NE(report.find(damagedFile), std::string::npos) << report;
    EXPECT_TRUE(window->controls().quitButton->isEnabled());
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());

    // Mended, the card is whole again and the tick goes.
    card.write(damagedFile, "original bytes");
    messages.clear();
    window->controls().checkCardAction->trigger();
    EXPECT_FALSE(list->item(1, kNameColumn)->data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{Text("CardWhole")});
}

// The report of a whole card offers nothing to repair. A damaged one offers Repair, which puts
// back a changed and a deleted file from the packages the download kept, with the services
// gone; the card is whole again and its ticks go. A full Download takes the ticks too.
TEST_F(MainWindowDownload, RepairMendsTheCardFromTheKeptPackagesWithTheServicesStopped) {
    const auto window = OpenWindow();
    ASSERT_NO_FATAL_FAILURE(DownloadEverything(*window));
    ASSERT_NO_FATAL_FAILURE(CheckCard(*window, false));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{Text("CardWhole")});
    EXPECT_TRUE(messages.choicesOffered.empty()) << "a whole card has nothing to repair";

    const std::string benz = CardFileOf("BENZ");
    const std::string toyota = CardFileOf("TOYOTA");
    ASSERT_FALSE(benz.empty());
    ASSERT_FALSE(toyota.empty());
    FlipAByte(benz);
    ASSERT_NO_FATAL_FAILURE(CheckCard(*window, false));
    EXPECT_EQ(messages.choicesOffered, std::vector<std::string>{Text("RepairCard")});
    EXPECT_TRUE(AnyRowTicked(*window->controls().list));
    ASSERT_NO_FATAL_FAILURE(DownloadEverything(*window));
    EXPECT_FALSE(AnyRowTicked(*window->controls().list)) << "the Download installed them again";

    FlipAByte(benz);
    fs::remove(toyota);
    const std::size_t recorded = InstallHistory::InAppDir(dir.path()).Read().records.size();
    simulator->Stop();
    ASSERT_NO_FATAL_FAILURE(CheckCard(*window, true));
    EXPECT_EQ(messages.texts().back(), CardText("VerifyWhole"));
    EXPECT_TRUE(CardNow().Whole());
    EXPECT_TRUE(fs::exists(toyota));
    EXPECT_EQ(InstallHistory::InAppDir(dir.path()).Read().records.size(), recorded + 2)
        << "each package reinstalled is recorded as an install";
    EXPECT_FALSE(AnyRowTicked(*window->controls().list));
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());
    EXPECT_TRUE(window->controls().quitButton->isEnabled());
    ExpectProgressAtRest(*window);
}

// A package the store no longer keeps is downloaded for the repair, that row alone; with the
// services gone it is named and the card stays damaged, its row ticked.
TEST_F(MainWindowDownload, RepairDownloadsOnlyTheRowTheStoreLacks) {
    FetchedPackages fetched(HttpOptionsFor(context));
    transport = &fetched;
    const auto window = OpenWindow();
    ASSERT_NO_FATAL_FAILURE(DownloadEverything(*window));
    const std::string benz = CardFileOf("BENZ");
    ASSERT_FALSE(benz.empty());
    const auto forgetAndDamage = [&] {
        fs::remove_all(PackageStoreFolderFor(dir.path()));
        FlipAByte(benz);
        fetched.clear();
    };

    forgetAndDamage();
    ASSERT_NO_FATAL_FAILURE(CheckCard(*window, true));
    EXPECT_EQ(messages.texts().back(), CardText("VerifyWhole"));
    ASSERT_EQ(fetched.names().size(), 1u) << OneText(fetched.names());
    EXPECT_TRUE(fetched.names()[0].starts_with("\"BENZ_")) << fetched.names()[0];
    EXPECT_TRUE(CardNow().Whole());
    EXPECT_FALSE(AnyRowTicked(*window->controls().list));

    forgetAndDamage();
    simulator->Stop();
    ASSERT_NO_FATAL_FAILURE(CheckCard(*window, true));
    const std::string report = messages.texts().back();
    EXPECT_TRUE(report.starts_with(CardText("VerifyDamaged"))) << report;
    EXPECT_NE(report.find("BENZ"), std::string::npos) << report;
    EXPECT_FALSE(CardNow().Whole());
    EXPECT_TRUE(AnyRowTicked(*window->controls().list));
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());
}

}  // namespace
}  // namespace updatedeck
