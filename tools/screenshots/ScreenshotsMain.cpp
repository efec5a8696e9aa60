// Renders every window of the desktop program in one language, against the services simulator
// named by the program folder's settings, and saves each as a PNG file.
// Usage: updatedeck-screenshots --app-dir DIR --out DIR --language NAME
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "WindowShots.h"
#include "app/AppContext.h"
#include "app/LanguageList.h"
#include "app/Texts.h"
#include "catalogue/CatalogueListView.h"
#include "download/DownloadLanguages.h"
#include "download/OtherVersions.h"
#include "download/RunProgressText.h"
#include "gui/CAboutDlg.h"
#include "gui/CComboListCtrl.h"
#include "gui/CDlgUserPassword.h"
#include "gui/CDloginDlg.h"
#include "gui/CInPlaceCombo.h"
#include "gui/CRegisterDlg.h"
#include "gui/CSystemCheckDlg.h"
#include "gui/CUpdateDeckDlg.h"
#include "gui/CUsbSelectDiskDlg.h"
#include "gui/QtDownloadRunView.h"
#include "gui/QtMessageSink.h"
#include "net/AccountApi.h"
#include "net/CurlHttpTransport.h"
#include "net/EndpointDiscovery.h"
#include "net/HttpOptions.h"
#include "net/UrlTable.h"
#include "session/UpdateSession.h"
#include "storage/CardIdentity.h"
#include "storage/InstallHistory.h"
#include "storage/InstalledVersions.h"

namespace updatedeck::shots {
namespace {

struct Options {
    std::string appDir;
    std::string outDir;
    std::string language = "English";
    std::string user = "demo";
    std::string password = "demo1234";
};

// One main window per variant layout: the Benz family, OBDII only, the language check boxes,
// and OBDII with NoOBDII.
struct Layout {
    const char* name;
    const char* serial;
};
constexpr Layout kLayouts[] = {{"benz", "968390000101"},
                               {"obd-only", "968390000113"},
                               {"checkboxes", "968390000117"},
                               {"obd-noobd", "968390000105"}};

class StderrMessages : public MessageSink {
  public:
    void ShowMessage(const std::string& text, const std::string& title) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
};

// Two drives at mount points as long as a desktop makes them, so that the chooser shows a choice
// and how it shortens a path.
class ShotDrives : public DriveList {
  public:
    DriveListResult FindRemovableDrives() const override {
        return {true,
                "",
                {"/run/media/technician/TF CARD 968390000105", "/run/media/technician/USB STICK"}};
    }
};

QString OutFile(const Options& options, const std::string& name) {
    return QString::fromStdString(options.outDir + "/" + name + "-" + options.language + ".png");
}

bool SignIn(UpdateSession& session, const Options& options) {
    AppContext& context = session.context();
    CurlHttpTransport transport(HttpOptionsFor(context));
    const AppSettings::Network& network = context.settings.network;
    EndpointDiscovery discovery(
        transport, context.session.appDir,
        {network.geoHost, network.configHostChina, network.configHostGlobal});
    discovery.DiscoverEndpoints(session.urls());
    context.session.userName = options.user;
    context.session.loginPassword = options.password;
    StderrMessages messages;
    AccountApi account(transport, session.urls(), context.session, messages);
    account.AllowPlainHttp(context.settings.network.allowPlainHttp);
    const std::string result = account.AccountLogin();
    if (result != "0") {
        std::fprintf(stderr, "sign-in failed: %s\n", result.c_str());
        return false;
    }
    return true;
}

// A main window that neither fetches ahead nor watches devices, so that it stays as a shot set
// it up.
MainWindowParts StillWindowParts() {
    MainWindowParts parts;
    parts.prefetch = false;
    parts.watchDevices = false;
    return parts;
}

void ShootLogin(UpdateSession& session, const Options& options) {
    StderrMessages messages;
    ShotDrives drives;
    CDloginDlg::Seams seams;
    seams.messages = &messages;
    seams.drives = &drives;
    seams.watchDevices = false;
    CDloginDlg login(session, seams);
    login.Open();
    // The login window starts in the locale's language; pick the one being shown.
    const int entry = login.languageBox()->findText(QString::fromStdString(options.language));
    if (entry >= 0) {
        login.languageBox()->setCurrentIndex(entry);
    }
    SaveWindowShot(&login, OutFile(options, "login"));
}

void ShootSignInDialogs(UpdateSession& session, const Options& options) {
    AppContext& context = session.context();
    StderrMessages messages;
    context.session.userName = options.user;
    CDlgUserPassword prompt(context.session, session.language(), messages);
    SaveWindowShot(&prompt, OutFile(options, "password-prompt"));
    CurlHttpTransport transport(HttpOptionsFor(context));
    AccountApi accounts(transport, session.urls(), context.session, messages);
    accounts.AllowPlainHttp(context.settings.network.allowPlainHttp);
    CRegisterDlg account(context.session, session.language(), accounts, messages);
    SaveWindowShot(&account, OutFile(options, "account-creation"));
}

void ShootCardChooser(UpdateSession& session, const Options& options) {
    AppContext& context = session.context();
    ShotDrives drives;
    StderrMessages messages;
    CUsbSelectDiskDlg chooser(context.session, session.language(), drives, &messages);
    chooser.Open();
    SaveWindowShot(&chooser, OutFile(options, "card-chooser"));
}

// The card run's success box where the card can be ejected, as a plain success and with the
// note of a row installed in another version than chosen.
void ShootSuccessBox(const Options& options) {
    const LanguageTexts texts(LanguageFile(options.appDir, options.language));
    const std::string success = texts.Get("UpdateDeckDlg", "UpgradeSuccess");
    const std::string note = OtherVersionsNote({{"BENZ", "V11.30", "V11.20", 4}},
                                               texts.Get("UpdateDeckDlg", "OtherVersionInstalled"));
    const std::pair<const char*, std::string> shots[] = {
        {"success-with-eject", success},
        {"success-other-version", WithNote(success, note)},
    };
    for (const auto& [name, text] : shots) {
        QtMessageSink messages;
        QTimer::singleShot(300, [&options, name] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                SaveWindowShot(box, OutFile(options, name));
                box->close();
            }
        });
        messages.ShowInformationWithChoice(text, texts.Get("UpdateDeckDlg", "MessageBoxHintInfo"),
                                           texts.Get("UpdateDeckDlg", "EjectCard"));
    }
}

void ShootAbout(const Options& options) {
    CAboutDlg about;
    SaveWindowShot(&about, OutFile(options, "about"));
}

// The system check of this machine against the simulator, once its report is in.
void ShootSystemCheck(const AppContext& context, const Options& options) {
    const LanguageTexts texts(LanguageFile(options.appDir, options.language));
    CSystemCheckDlg dialog(CSystemCheckDlg::RunnerFor(context, texts), texts);
    dialog.show();
    dialog.Start();
    if (!QTest::qWaitFor([&] { return dialog.Finished(); }, 60000)) {
        std::fprintf(stderr, "the system check did not end within a minute\n");
    }
    SaveWindowShot(&dialog, OutFile(options, "system-check"));
}

void ShootMainWindow(UpdateSession& session, const Options& options, const Layout& layout) {
    AppContext& context = session.context();
    context.session.serialNo = layout.serial;
    context.session.serialText = layout.serial;
    MainWindowParts parts = StillWindowParts();
    CUpdateDeckDlg window(session, parts);
    window.Open();
    ShowSettled(&window);
    CComboListCtrl* list = window.controls().list;
    QWidget* popup = nullptr;
    if (list->rowCount() > 1) {
        list->selectRow(1);
        list->OpenCell(1, 1);
        if (CInPlaceCombo* editor = list->choiceEditor(); editor && editor->isEditing()) {
            editor->showPopup();
            popup = editor->view()->window();
        }
    }
    SaveWindowShot(&window, OutFile(options, std::string("main-") + layout.name), popup);
    if (list->choiceEditor()) {
        list->choiceEditor()->hidePopup();
    }
    Settle(100);
}

// Picks the combination whose passes are English, then German, so that the box agrees with the
// progress line of a second, German pass.
void ChooseEnglishThenGerman(QComboBox* box) {
    constexpr int kGermanLanId = 1;
    for (int i = 0; i < box->count(); ++i) {
        std::vector<int> ids;
        for (const std::string& piece : CombinationLanguages(box->itemText(i).toStdString())) {
            ids.push_back(LanguageNameToId(piece));
        }
        if (ids == std::vector<int>{kEnglishLanId, kGermanLanId}) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

// A card folder of this run's own, offered by the chooser as the only drive.
class ShotCard : public DriveList {
  public:
    ShotCard() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "shot-card-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
            std::filesystem::create_directories(folder_ + "/HB2");
        }
    }
    ~ShotCard() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    DriveListResult FindRemovableDrives() const override { return {true, "", {folder_}}; }

  private:
    std::string folder_;
};

// Whether the progress line shows a transfer of the last pass under way, with its rate: the
// moment that shows what a run looks like.
bool MidwayThroughLastPass(const QString& line, const RunProgressTexts& texts) {
    const std::string text = line.toStdString();
    const std::string lastPass = FillPlaceholders(texts.pass, {"2", "2"});
    const std::string rate = FillPlaceholders(texts.speed, {""});
    return text.starts_with(lastPass) && text.find(texts.downloading) != std::string::npos &&
           text.find(rate) != std::string::npos;
}

// The main window during a real card download against the simulator (its downloads slowed by
// screenshots.sh): the controls disabled, the bar part-way and the line under it; then the
// staged transfer to a scanner, and the window after the run.
void ShootDownloading(UpdateSession& session, const Options& options) {
    AppContext& context = session.context();
    context.session.serialNo = context.session.serialText = kLayouts[0].serial;
    StderrMessages messages;
    ShotCard card;
    MainWindowParts parts = StillWindowParts();
    parts.messages = &messages;
    parts.drives = &card;
    CUpdateDeckDlg window(session, parts);
    window.Open();
    ChooseEnglishThenGerman(window.controls().combinationBox);
    ShowSettled(&window);
    const RunProgressTexts texts =
        RunProgressTexts::Read(LanguageFile(options.appDir, options.language));
    // The card chooser takes its only drive.
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<CUsbSelectDiskDlg*>(QApplication::activeModalWidget())) {
            dialog->accept();
        }
    });
    chooser.start(50);
    window.controls().downloadButton->click();
    chooser.stop();
    if (QTest::qWaitFor(
            [&] {
                return MidwayThroughLastPass(
                    window.controls().progressText->accessibleDescription(), texts);
            },
            120000)) {
        SaveWindowShot(&window, OutFile(options, "main-downloading"));
    } else {
        std::fprintf(stderr, "the run never reached its last pass's transfer: %s\n",
                     window.controls().progressText->accessibleDescription().toStdString().c_str());
    }
    if (!QTest::qWaitFor([&] { return !window.downloading(); }, 300000)) {
        std::fprintf(stderr, "the run did not end within five minutes\n");
        return;
    }
    Settle(100);
    SaveWindowShot(&window, OutFile(options, "main-after-run"));
    QtDownloadRunView view(window.controls().list, window.controls().progressBar,
                           window.controls().progressText, window.views(), messages, texts);
    view.SetControlsEnabled(false);
    // Figures of a real transfer at the port's 115200 baud: the upgrade's own updates would
    // estimate the rate from the few milliseconds the shot takes.
    constexpr double kPortBytesPerSecond = 115200 / 10;
    view.ShowProgress({RunProgress::Phase::SendingToScanner, 2, 2, 1, "", 1234u << 10, 4096u << 10,
                       kPortBytesPerSecond, ((4096 - 1234) << 10) / kPortBytesPerSecond});
    SaveWindowShot(&window, OutFile(options, "main-sending"));
    view.SetControlsEnabled(true);
    window.views().RunEnded(false);
    Settle(100);
}

// The Installed Version column with both kinds of value: one recorded for the serial number by
// the install history, one known only from this PC's "Version.ini", greyed with its tooltip.
void ShootInstalledKinds(UpdateSession& session, const Options& options) {
    AppContext& context = session.context();
    const Layout& layout = kLayouts[0];
    context.session.serialNo = context.session.serialText = layout.serial;
    context.session.cardDrive.clear();  // the column then speaks of the serial number's installs
    InstallRecord record;
    record.time = "2026-12-14T20:52:33Z";
    record.target = {InstallTarget::Kind::Device, layout.serial, {}};
    record.name = "Scanner OBDII";
    record.from = "V02.00";
    record.to = "V02.10";
    record.installed = true;
    if (!InstallHistory::InAppDir(options.appDir).Append(record).ok ||
        !WriteInstalledVersion(options.appDir, "BENZ", "V11.10").ok) {
        std::fprintf(stderr, "the install history or Version.ini could not be written\n");
        return;
    }
    MainWindowParts parts = StillWindowParts();
    CUpdateDeckDlg window(session, parts);
    window.Open();
    ShowSettled(&window);
    CComboListCtrl* list = window.controls().list;
    QWidget* tip = nullptr;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QTableWidgetItem* cell = list->item(row, 2);
        if (cell && !cell->toolTip().isEmpty()) {
            const QRect rect = list->visualItemRect(cell);
            QToolTip::showText(list->viewport()->mapToGlobal(rect.center()), cell->toolTip(),
                               list->viewport());
            Settle(200);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->inherits("QTipLabel") && top->isVisible()) {
                    tip = top;
                }
            }
            break;
        }
    }
    SaveWindowShot(&window, OutFile(options, "main-installed-kinds"), tip);
    QToolTip::hideText();
}

// The version choice as a keyboard user opens it: Shift+Tab from Download into the list, to the
// first software's version, Alt+Down. Some languages' catalogues list no software for a layout;
// the first layout that has one is shown.
bool ShootChoiceByKeyboard(UpdateSession& session, const Options& options, const Layout& layout) {
    AppContext& context = session.context();
    context.session.serialNo = context.session.serialText = layout.serial;
    MainWindowParts parts = StillWindowParts();
    CUpdateDeckDlg window(session, parts);
    window.Open();
    if (window.controls().list->rowCount() < 2) {
        return false;
    }
    ShowSettled(&window);
    CComboListCtrl* list = window.controls().list;
    window.controls().downloadButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.controls().downloadButton, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    CInPlaceCombo* editor = list->choiceEditor();
    QWidget* popup = editor && editor->isEditing() ? editor->view()->window() : nullptr;
    if (!popup) {
        std::fprintf(stderr, "Alt+Down opened no version choice\n");
    }
    SaveWindowShot(&window, OutFile(options, "main-choice-by-keyboard"), popup);
    if (popup) {
        QTest::keyClick(editor->view(), Qt::Key_Escape);
    }
    Settle(100);
    return true;
}

// The card check's report of a card with a damaged and a missing file, over the window whose
// list ticks their rows, with its offer to repair them: the real check of a card made for it.
void ShootRepairOffer(UpdateSession& session, const Options& options) {
    AppContext& context = session.context();
    const Layout& layout = kLayouts[3];
    context.session.serialNo = context.session.serialText = layout.serial;
    context.session.deviceConnected = false;
    MainWindowParts parts = StillWindowParts();
    CUpdateDeckDlg window(session, parts);
    window.Open();
    ShowSettled(&window);
    const CComboListCtrl* list = window.controls().list;
    const std::filesystem::path card = std::filesystem::path(options.outDir) / "repair-card";
    std::filesystem::remove_all(card);
    std::filesystem::create_directories(card / "HB2/VEHICLES/A");
    std::ofstream(card / "HB2/VEHICLES/A/A.BIN") << "changed";
    WriteCardIdentity(card.string(), {layout.serial, options.password});
    for (int row = 1; row <= 2 && row < list->rowCount(); ++row) {
        InstallRecord record;
        record.time = "2026-12-14T20:52:33Z";
        record.target = {InstallTarget::Kind::Card, layout.serial, card.string()};
        record.name = record.package = list->CellText(row, kNameColumn).toStdString();
        record.to = "V1.00";
        record.installed = true;
        const std::string path = row == 1 ? "HB2/VEHICLES/A/A.BIN" : "HB2/VEHICLES/B/B.BIN";
        record.files = {{path, 1000, 0}};
        InstallHistory::InAppDir(options.appDir).Append(record);
    }
    context.session.cardDrive = card.string();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            poll.stop();
            Settle(200);
            SaveWindowShot(&window, OutFile(options, "main-card-check"));
            SaveWindowShot(box, OutFile(options, "card-repair-offer"));
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(100);
    window.checkCard();
    std::filesystem::remove_all(card);
    context.session.cardDrive.clear();
    Settle(100);
}

// The main window made larger than its layout: the list takes the room.
void ShootEnlarged(UpdateSession& session, const Options& options) {
    AppContext& context = session.context();
    context.session.serialNo = context.session.serialText = kLayouts[3].serial;
    MainWindowParts parts = StillWindowParts();
    CUpdateDeckDlg window(session, parts);
    window.Open();
    window.resize(window.minimumSize() + QSize(320, 200));
    ShowSettled(&window);
    SaveWindowShot(&window, OutFile(options, "main-enlarged"));
    Settle(100);
}

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        std::string* target = name == "--app-dir"    ? &options.appDir
                              : name == "--out"      ? &options.outDir
                              : name == "--language" ? &options.language
                              : name == "--user"     ? &options.user
                              : name == "--password" ? &options.password
                                                     : nullptr;
        if (!target) {
            return false;
        }
        *target = argv[i + 1];
    }
    return !options.appDir.empty() && !options.outDir.empty() && argc % 2 == 1;
}

}  // namespace
}  // namespace updatedeck::shots

int main(int argc, char** argv) {
    using namespace updatedeck;
    using namespace updatedeck::shots;
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "Usage: updatedeck-screenshots --app-dir DIR --out DIR --language NAME "
                     "[--user NAME --password P]\n");
        return 2;
    }
    QApplication application(argc, argv);
    UpdateSession session(options.appDir);
    session.LoadSettings();
    AppContext& context = session.context();
    WriteStoredLanguage(options.appDir, options.language);
    session.SetLanguage(options.language);
    context.session.languageName = options.language;

    ShootLogin(session, options);
    WriteStoredLanguage(options.appDir, options.language);
    session.SetLanguage(options.language);
    ShootSignInDialogs(session, options);
    ShootCardChooser(session, options);
    ShootAbout(options);
    ShootSuccessBox(options);
    ShootSystemCheck(context, options);
    if (!SignIn(session, options)) {
        return 1;
    }
    for (const Layout& layout : kLayouts) {
        ShootMainWindow(session, options, layout);
    }
    ShootInstalledKinds(session, options);
    for (const Layout& layout : kLayouts) {
        if (ShootChoiceByKeyboard(session, options, layout)) {
            break;
        }
    }
    ShootDownloading(session, options);
    ShootRepairOffer(session, options);
    ShootEnlarged(session, options);
    return 0;
}
