#include "CatalogueCommand.h"

#include <cstdio>
#include <optional>

#include "CatalogueSignIn.h"
#include "app/CliTexts.h"
#include "app/LanguageList.h"
#include "app/Texts.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/RecordedList.h"
#include "catalogue/SerialBox.h"
#include "catalogue/SerialParts.h"
#include "device/DevicePortFinder.h"
#include "net/UrlTable.h"
#include "soap/GsoapServiceClient.h"

namespace updatedeck {
namespace {

struct CatalogueOptions {
    std::string serial;
    std::string password;
    std::optional<std::string> variant;  // a radio caption
};

bool Fail(const CliRun& run, const char* key, const std::string& detail) {
    std::fprintf(stderr, "%s\n", CliText(run.context.session.appDir, key, detail).c_str());
    return false;
}

bool ParseCatalogueOptions(const CliRun& run, CatalogueOptions& options) {
    const std::vector<std::string>& args = run.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word != "--serial" && word != "--password" && word != "--variant") {
            return Fail(run, "UnknownOption", word);
        }
        if (i + 1 >= args.size()) {
            return Fail(run, "MissingValue", word);
        }
        const std::string& value = args[++i];
        if (word == "--serial") {
            options.serial = value;
        } else if (word == "--password") {
            options.password = value;
        } else {
            options.variant = value;
        }
    }
    return !options.serial.empty() || Fail(run, "MissingValue", "--serial");
}

// The radio checked at the opening, or the one whose caption was asked for; nothing when the
// layout shows no such caption.
std::optional<VariantRadio> ChosenRadio(const VariantLayout& layout,
                                        const std::optional<std::string>& caption) {
    if (!caption) {
        return VariantRadio::BenzObd;
    }
    const VariantRadio radio = RadioForCaption(layout, *caption);
    return radio == VariantRadio::None ? std::nullopt : std::optional(radio);
}

CatalogueSession MakeCatalogueSession(const CliRun& run, const UrlTable& table) {
    const SessionState& session = run.context.session;
    CatalogueSession catalogue;
    catalogue.appDir = session.appDir;
    catalogue.serialNo = session.serialNo;
    catalogue.account = {session.userId, session.token};
    catalogue.urls = [&table](const std::string& key) { return table.Value(key); };
    catalogue.soapSettings = MakeSoapSettings(run.context.settings, session.appDir);
    catalogue.texts = ReadCatalogueTexts(LanguageFile(session.appDir, session.languageName));
    catalogue.netFailureTexts = session.netFailureTexts;
    return catalogue;
}

void PrintLayout(const VariantLayout& layout) {
    std::printf("layout");
    if (layout.kind == VariantLayoutKind::CheckBoxes) {
        std::printf("\tcheckboxes");
    }
    for (const VariantRadioButton& radio : layout.radios) {
        std::printf("\t%s", radio.caption.c_str());
    }
    std::printf("\n");
}

void PrintCombination(const std::vector<std::string>& items) {
    std::printf("combination");
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::printf("\t%s%s", i == 0 ? "*" : "", items[i].c_str());
    }
    std::printf("\n");
}

void PrintRows(const RecordedList& list, const CatalogueQueries& queries) {
    const std::vector<ListRow> rows = list.rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string choices;
        const std::vector<std::string> pieces = queries.VersionChoices(static_cast<int>(r));
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            choices += (i == 0 ? "" : "|") + pieces[i];
        }
        std::printf("row\t%zu\t%s\t%s\t%s\t%s\t%s\n", r, rows[r][0].c_str(), rows[r][1].c_str(),
                    rows[r][2].c_str(), rows[r][3].c_str(), choices.c_str());
    }
    std::printf("count\t%s\n", list.countText().c_str());
}

}  // namespace

int OpenCliCatalogue(CliRun& run, const std::string& serial, const std::string& password,
                     const std::optional<std::string>& variantCaption, CliCatalogue& out) {
    out.layout = LayoutForSerial(serial);
    const auto radio = ChosenRadio(out.layout, variantCaption);
    if (!radio) {
        Fail(run, "UnknownOption", "--variant " + *variantCaption);
        return 2;
    }
    SessionState& session = run.context.session;
    session.languageName = MessageLanguage(session.appDir);
    if (!SignInForCatalogue(run, serial, password)) {
        return 1;
    }
    const auto& device = run.context.settings.device;
    session.deviceConnected = !FindDevicePort(device.sysRoot, device.devRoot).empty();

    const std::string code = ProductCode(session.serialNo);
    const bool obdMode = IsObdRadio(*radio);
    out.combinationItems =
        ReadCombinationItems(session.appDir, session.languageName, code, obdMode);
    out.model.SetObdMode(obdMode);
    out.soap = std::make_unique<GsoapServiceClient>(
        MakeSoapSettings(run.context.settings, session.appDir));
    out.queries =
        std::make_unique<CatalogueQueries>(out.model, MakeCatalogueSession(run, ProcessUrlTable()),
                                           CatalogueServices{*out.soap, run.messages});
    const std::vector<std::string> products =
        session.deviceConnected ? out.queries->LoadProductList() : std::vector<std::string>{};
    const SerialBoxChoice serialBox = ChooseOpeningSerial(session.deviceConnected, products,
                                                          session.serialNo, session.serialText);
    out.loadSerial = serialBox.loadSerial;
    out.variant.layout = out.layout.kind;
    out.variant.checkedRadio = *radio;
    out.uiLanId = LanguageIdFor(session.appDir, session.languageName);
    out.queries->RunListLoad(out.loadSerial, out.uiLanId, out.variant, {out.list, out.list});
    return 0;
}

int RunCatalogueCommand(CliRun& run) {
    CatalogueOptions options;
    if (!ParseCatalogueOptions(run, options)) {
        return 2;
    }
    CliCatalogue catalogue;
    if (const int status =
            OpenCliCatalogue(run, options.serial, options.password, options.variant, catalogue)) {
        return status;
    }
    PrintLayout(catalogue.layout);
    PrintCombination(catalogue.combinationItems);
    PrintRows(catalogue.list, *catalogue.queries);
    return 0;
}

}  // namespace updatedeck
