#include "CatalogueCommand.h"

#include <cstdio>
#include <optional>

#include "CliField.h"
#include "CliJson.h"
#include "CliSignIn.h"
#include "app/CliTexts.h"
#include "catalogue/CatalogueOpening.h"
#include "catalogue/CatalogueStart.h"
#include "catalogue/RecordedList.h"

namespace updatedeck {
namespace {

bool Fail(const CliRun& run, const char* key, const std::string& detail) {
    run.messages.ShowMessage(CliText(run.context.session.appDir, key, detail), "");
    return false;
}

// The radio checked at the opening, or the one whose caption was asked for; nothing when the
// layout shows no such caption.
std::optional<VariantRadio> ChosenRadio(const VariantLayout& layout,
                                        const std::optional<std::string>& caption) {
    // 1071 is taken without asking the layout, since it counts as checked even where it is hidden.
    // A given caption has to be one that is shown.
    if (!caption) {
        return VariantRadio::BenzObd;
    }
    const VariantRadio radio = RadioForCaption(layout, *caption);
    return radio == VariantRadio::None ? std::nullopt : std::optional(radio);
}

void PrintLayout(const VariantLayout& layout) {
    std::printf("layout");
    if (layout.kind == VariantLayoutKind::CheckBoxes) {
        std::printf("\tcheckboxes");
    }
    for (const VariantRadioButton& radio : layout.radios) {
        std::printf("\t%s", CliField(radio.caption).c_str());
    }
    std::printf("\n");
}

void PrintCombination(const CombinationBox& box) {
    std::printf("combination");
    for (std::size_t i = 0; i < box.items.size(); ++i) {
        std::printf("\t%s%s", static_cast<int>(i) == box.selected ? "*" : "",
                    CliField(box.items[i]).c_str());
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
        std::printf("row\t%zu\t%s\t%s\t%s\t%s\t%s\n", r, CliField(rows[r][0]).c_str(),
                    CliField(rows[r][1]).c_str(), CliField(rows[r][2]).c_str(),
                    CliField(rows[r][3]).c_str(), CliField(choices).c_str());
    }
    std::printf("count\t%s\n", CliField(list.countText()).c_str());
}

// The same content as the lines: the layout's kind and captions, the combination box with the
// index of its chosen item (null when none), the rows with their cells by column and their
// version choices, and the count label.
Json::Value CatalogueDocument(const CliCatalogue& catalogue) {
    Json::Value document(Json::objectValue);
    Json::Value& layout = document["layout"];
    layout["kind"] =
        catalogue.layout.kind == VariantLayoutKind::CheckBoxes ? "checkboxes" : "radios";
    layout["captions"] = Json::Value(Json::arrayValue);
    for (const VariantRadioButton& radio : catalogue.layout.radios) {
        layout["captions"].append(radio.caption);
    }
    Json::Value& combination = document["combination"];
    combination["items"] = Json::Value(Json::arrayValue);
    for (const std::string& item : catalogue.combination.items) {
        combination["items"].append(item);
    }
    combination["selected"] = catalogue.combination.selected >= 0
                                  ? Json::Value(catalogue.combination.selected)
                                  : Json::Value(Json::nullValue);
    document["rows"] = Json::Value(Json::arrayValue);
    const std::vector<ListRow> rows = catalogue.list.rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Json::Value row(Json::objectValue);
        row["name"] = rows[r][kNameColumn];
        row["version"] = rows[r][kVersionColumn];
        row["installed"] = rows[r][kInstalledColumn];
        row["date"] = rows[r][kDateColumn];
        row["choices"] = Json::Value(Json::arrayValue);
        for (const std::string& choice :
             catalogue.opening->queries().VersionChoices(static_cast<int>(r))) {
            row["choices"].append(choice);
        }
        document["rows"].append(row);
    }
    document["count"] = catalogue.list.countText();
    // A list a failed query left short says which.
    document["failedQueries"] = FailedQueriesJson(catalogue.load.failures);
    return document;
}

}  // namespace

int OpenCliCatalogue(CliRun& run, const CliSignInOptions& signIn,
                     const std::optional<std::string>& caption, CliCatalogue& out) {
    if (const int status = CliSignIn(run, signIn); status != 0) {
        return status;
    }
    out.opening = std::make_unique<CatalogueOpening>(
        run.context.session, run.context.settings, run.session.urls(), run.session.language(),
        CatalogueOpeningParts{.messages = run.messages});
    CatalogueOpening& opening = *out.opening;
    // The layout follows the signed-in serial number, as the window lays itself out.
    out.layout = opening.Layout();
    const auto radio = ChosenRadio(out.layout, caption);
    if (!radio) {
        Fail(run, "UnknownChoice", "--variant " + *caption);
        return 2;
    }
    const CatalogueStartResult start = StartCatalogue(
        opening, *radio, SignedInTargetOf(run.context.session), {.output = {out.list, out.list}});
    if (!start.opened()) {
        return 1;
    }
    out.combination = start.combination;
    out.variant = start.variant;
    out.serialBox = start.serialBox;
    out.load = start.load;
    return 0;
}

int RunCatalogueCommand(CliRun& run) {
    CliCatalogue catalogue;
    const CliOptions& options = run.options;
    if (const int status = OpenCliCatalogue(run, options.signIn, options.variant, catalogue)) {
        return status;
    }
    // A list that a failed query left short is shown as it is, but never as a success.
    const int status = catalogue.load.ok() ? 0 : 1;
    if (options.json) {
        PrintJson(CatalogueDocument(catalogue));
        return status;
    }
    PrintLayout(catalogue.layout);
    PrintCombination(catalogue.combination);
    PrintRows(catalogue.list, catalogue.opening->queries());
    return status;
}

}  // namespace updatedeck
