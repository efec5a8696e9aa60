// The refusals of `updatedeck-cli download` that the main window shows too, from the same table
// of cases, and the command line's own usage errors about languages: each with its status and
// text, and nothing downloaded.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "OtherVersionCase.h"
#include "RunRefusalCases.h"
#include "ServicesSimulator.h"
#include "app/Texts.h"
#include "storage/CardIdentity.h"
#include "support/SimulatorStart.h"
#include "support/TempDir.h"

namespace updatedeck::testing {
namespace {

namespace fs = std::filesystem;

// Runs the command-line program as a child process against a simulated service and a virtual card,
// then judges each run by its exit status, standard output and standard error. The fixture builds
// an application folder and a card for each test, and Download turns one run into a CliResult. The
// tests look for the expected text in standard error, loading it from the same application folder
// the program was given. Refused runs must also leave standard output empty and the card without
// vehicle data.
struct CliResult {
    // Stays -1 for a run that did not exit normally, which no real exit status (0 to 255) can
    // equal.
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class RunRefusalCli : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::SimOptions options;
        options.dataDir = simDir.path();
        ASSERT_TRUE(StartSimulatorOnFreePorts(simulator, options));
        // The tests change the stored language, so they work on a copy of the data folder. Copying
        // comes first because it overwrites existing files and could undo what the next steps
        // write.
        fs::copy(UPDATEDECK_DATA_DIR, app.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::string error;
        ASSERT_TRUE(simulator->PrepareAppFolder(app.path(), error)) << error;
        WriteStoredLanguage(app.path(), "English");
        const std::string command = std::string("'") + UPDATEDECK_VIRTUAL_CARD + "' '" +
                                    machine.path() + "' --app-dir '" + app.path() + "' >'" +
                                    machine.file("card.txt") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        card = ReadWhole(machine.file("card.txt"));
        // The path is read from the tool's redirected output, and a trailing newline would make it
        // name no existing directory.
        while (!card.empty() && card.back() == '\n') {
            card.pop_back();
        }
        ASSERT_TRUE(fs::is_directory(card)) << card;
    }

    // download as the demo account with `serial`, onto `target`, with `extra` options.
    CliResult Download(const std::string& serial, const std::string& target,
                       const std::string& extra = {}) const {
        // `extra` stays outside the quotes so that the shell splits it: "--languages Klingon"
        // arrives as two arguments. Both output files lie in the application folder, off the card,
        // and the next call overwrites them.
        const std::string command = std::string("'") + UPDATEDECK_CLI_BINARY + "' --app-dir '" +
                                    app.path() + "' download --serial " + serial + " --password " +
                                    sim::SimAccounts::kDemoPassword + " --card '" + target + "' " +
                                    extra + " >'" + app.file("out.txt") + "' 2>'" +
                                    app.file("err.txt") + "'";
        const int waited = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, so it must be decoded before it is
        // compared with 1 or 2.
        return {WIFEXITED(waited) ? WEXITSTATUS(waited) : -1, ReadWhole(app.file("out.txt")),
                ReadWhole(app.file("err.txt"))};
    }

    // Nothing was fetched: no progress line, nothing on the card.
    void ExpectNothingDownloaded(const CliResult& result) const {
        EXPECT_EQ(result.err.find("downloading"), std::string::npos) << result.err;
        // Looks below HB2 because HB2 itself may be there as the link a case made; the path then
        // follows that link.
        EXPECT_FALSE(fs::exists(fs::path(card) / "HB2" / "VEHICLES"));
        EXPECT_EQ(result.out, "");
    }

    std::string Text(const char* section, const char* key) const {
        return LoadText(LanguageFile(app.path(), "English"), section, key);
    }

    // Members are destroyed in reverse order, so the simulator goes before the folders it was
    // started with.
    TempDir simDir;
    TempDir app;
    TempDir machine;
    std::string card;
    std::unique_ptr<sim::ServicesSimulator> simulator;
};

TEST_F(RunRefusalCli, RefusedRunsShowThePreparationsText) {
    for (const RunRefusalCase& c : RunRefusalCases()) {
        SCOPED_TRACE(c.what);
        WriteStoredLanguage(app.path(), c.language);
        TempDir elsewhere;
        // Each case starts without the software folder; remove_all on a link removes the link, not
        // its target.
        fs::remove_all(fs::path(card) / "HB2");
        if (c.card == OfferedCard::LinkedSoftwareFolder) {
            fs::create_directory_symlink(elsewhere.path(), fs::path(card) / "HB2");
        }
        const std::string target = c.card == OfferedCard::NoDrive ? elsewhere.path() : card;
        const CliResult result = Download(c.serial, target);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.Expected(app.path())), std::string::npos) << result.err;
        ExpectNothingDownloaded(result);
        EXPECT_TRUE(ReadCardIdentity(card).serialNo.empty());
        // Catches writes through the link as well as writes to the plain folder given as the card.
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
        // Removes the link while its target still exists, since `elsewhere` is deleted at the end
        // of each pass.
        fs::remove(fs::path(card) / "HB2");
    }
}

// A language option the run would not read, or a language no box offers, is a usage error that
// names what applies; it never falls back to English.
TEST_F(RunRefusalCli, LanguageOptionsTheRunCannotTakeAreUsageErrors) {
    // The message is compared as text, so the order of these names matters too.
    const std::string boxes = "English, French, German, Russian, Spanish, Italian, Portuguese";
    struct Case {
        const char* what;
        const char* serial;
        const char* options;
        std::string message;
    };
    const Case cases[] = {
        {"a language no box offers", "968390000117", "--languages Klingon",
         FillPlaceholders(Text("Cli", "UnknownLanguage"), {"Klingon", boxes})},
        {"one good name and one unknown", "968390000117", "--languages German,Klingon",
         FillPlaceholders(Text("Cli", "UnknownLanguage"), {"Klingon", boxes})},
        {"--languages where the combination box decides", "968390000105", "--languages German",
         FillPlaceholders(Text("Cli", "OptionNotForLayout"), {"--languages", "--combination"})},
        {"--combination where the boxes decide", "968390000117", "--combination OBDII+English",
         FillPlaceholders(Text("Cli", "OptionNotForLayout"), {"--combination", "--languages"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult result = Download(c.serial, card, c.options);
        // Usage errors exit with 2, whereas the refusals in the test above exit with 1.
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        ExpectNothingDownloaded(result);
    }
}

// A row installed in another version than the list offered is told once as a message line, in
// the stored language, and the document lists it.
TEST_F(RunRefusalCli, AnotherVersionInstalledIsToldOnce) {
    const OtherVersionCase c;
    WriteStoredLanguage(app.path(), c.language);
    const CliResult result = Download(c.serial, card, std::string("--json --languages ") + c.pass);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string note = c.Expected(app.path());
    // An empty note would be found at position 0 of any output and prove nothing.
    ASSERT_FALSE(note.empty());
    const std::size_t at = result.err.find(note);
    ASSERT_NE(at, std::string::npos) << result.err;
    // Searching from one past the first match finds any repeat.
    EXPECT_EQ(result.err.find(note, at + 1), std::string::npos) << result.err;
    std::string document = result.out;
    // Dropping spaces and newlines makes the comparison independent of the JSON layout; the
    // expected values contain neither.
    std::erase_if(document, [](char c) { return c == ' ' || c == '\n'; });
    // The brackets on both sides require exactly one entry, here with V11.30 chosen and V11.20
    // installed, and its keys in this order.
    const std::string listed = std::string("\"otherVersions\":[{\"chosen\":\"") + c.chosen +
                               "\",\"installed\":\"" + c.installed + "\",\"lanId\":4,\"name\":\"" +
                               c.name + "\"}]";
    EXPECT_NE(document.find(listed), std::string::npos) << result.out;
}

}  // namespace
}  // namespace updatedeck::testing
