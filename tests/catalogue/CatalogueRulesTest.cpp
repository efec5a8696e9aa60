// The rules that need no service: version order, serial parts, variant layouts, combination
// items, placement of diagnostic rows and the versions a BENZ history leaves out.
#include <gtest/gtest.h>

#include "catalogue/CompareVersion.h"
#include "catalogue/RowPlacement.h"
#include "catalogue/SerialBox.h"
#include "catalogue/SerialParts.h"
#include "catalogue/VariantLayout.h"
#include "catalogue/VersionHistory.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

TEST(CompareVersionTest, NewerByMajorThenMinor) {
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"V11.21", "V11.20", true},  {"V12.00", "V11.99", true},  {"V11.20", "V11.20", false},
        {"V11.10", "V11.20", false}, {"V10.99", "V11.00", false}, {"V1.5", "V1.4", true},
        {"V1.4", "V1.5", false},     {"V2.00", "V11.20", false},  {"V11.2", "V11.10", false},
        {"V11.20", "V11", true},     {"VAB.10", "V00.05", true},  {"", "", false},
        {"V11.30", "", true},        {"V02.10", "V02.00", true},  {"V1.5", "V0.9", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersion(c.a, c.b), c.newer) << c.a << " vs " << c.b;
    }
}

// Texts shorter than the part asked for come back whole, as "7" and "978" show, so callers get no
// error for a short serial.
TEST(SerialPartsTest, CodeIsLastTwoPrefixFirstFive) {
    EXPECT_EQ(ProductCode("968390000101"), "01");
    EXPECT_EQ(SerialPrefix("968390000101"), "96839");
    EXPECT_EQ(ProductCode("7"), "7");
    EXPECT_EQ(SerialPrefix("978"), "978");
    // Both tests hold for this serial, so wherever both matter the order of the checks decides.
    // The layouts below give it check boxes, not the Benz radios.
    EXPECT_TRUE(IsBenzFamily("978190000001"));
    EXPECT_TRUE(HasCheckBoxPrefix("978190000001"));
}

// Flattens the radios into one text of caption, number and a space, so a single comparison covers
// their order, captions and values. The expected texts therefore end with a space.
std::string Captions(const VariantLayout& layout) {
    std::string captions;
    for (const VariantRadioButton& radio : layout.radios) {
        captions += radio.caption + "/" + std::to_string(static_cast<int>(radio.radio)) + " ";
    }
    return captions;
}

// Prefix 97819 gives check boxes whatever the code. Otherwise the code decides: 01 has five
// radios, 12 and 15 just OBDII, 16 and 18 check boxes, and codes such as 05 and 11 the pair OBDII
// and NoOBDII.
TEST(VariantLayoutTest, LayoutBySerial) {
    struct Case {
        const char* serial;
        VariantLayoutKind kind;
        const char* radios;
    };
    const Case cases[] = {
        {"968390000101", VariantLayoutKind::Radios,
         "Benz+OBDII/1071 NoOBDII/1072 Sprinter+OBDII/1073 Smart+OBDII/1074 BENZ+NoOBDII/1076 "},
        {"968390000112", VariantLayoutKind::Radios, "OBDII/1071 "},
        {"968390000115", VariantLayoutKind::Radios, "OBDII/1071 "},
        {"968390000116", VariantLayoutKind::CheckBoxes, ""},
        {"968390000118", VariantLayoutKind::CheckBoxes, ""},
        {"978190000001", VariantLayoutKind::CheckBoxes, ""},
        {"978190000013", VariantLayoutKind::CheckBoxes, ""},
        {"968390000105", VariantLayoutKind::Radios, "OBDII/1071 NoOBDII/1072 "},
        {"968390000111", VariantLayoutKind::Radios, "OBDII/1071 NoOBDII/1072 "},
    };
    for (const Case& c : cases) {
        const VariantLayout layout = LayoutForSerial(c.serial);
        EXPECT_EQ(layout.kind, c.kind) << c.serial;
        EXPECT_EQ(Captions(layout), c.radios) << c.serial;
        // The three visibility flags follow from the kind: combination and device line go with
        // radios, the language check boxes with the other layout.
        const bool radios = c.kind == VariantLayoutKind::Radios;
        EXPECT_EQ(layout.combinationShown, radios) << c.serial;
        EXPECT_EQ(layout.deviceLineShown, radios) << c.serial;
        EXPECT_EQ(layout.languageCheckBoxesShown, !radios) << c.serial;
    }
    EXPECT_EQ(RadioForCaption(LayoutForSerial("968390000101"), "Smart+OBDII"), VariantRadio::Smart);
    // A caption that the layout does not have gives None, so a caption kept from another serial
    // cannot select a radio that is not on show.
    EXPECT_EQ(RadioForCaption(LayoutForSerial("968390000105"), "Smart+OBDII"), VariantRadio::None);
}

// The value is split at commas, each part gets "OBDII+" in front when an OBDII radio is checked,
// and the items are sorted without regard to case: "German,english" gives english, then German.
TEST(VariantLayoutTest, CombinationItems) {
    struct Case {
        const char* code;
        bool obd;
        const char* value;
        std::vector<std::string> items;
    };
    // Empty parts are kept, so "A,,B" gives three items and an empty value gives one. Only an
    // empty product code gives no items at all.
    const Case cases[] = {
        {"01",
         true,
         "English,French,English+German",
         {"OBDII+English", "OBDII+English+German", "OBDII+French"}},
        {"01", false, "German,english", {"english", "German"}},
        {"05", true, "", {"OBDII+"}},
        {"05", false, "", {""}},
        {"05", true, "A,,B", {"OBDII+", "OBDII+A", "OBDII+B"}},
        {"", true, "English", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombinationItems(c.code, c.obd, c.value), c.items) << c.code << c.value;
    }
    // These are the keys under which the language files store the combinations, one per product
    // code and OBD state.
    EXPECT_EQ(CombinationKey("01", true), "01");
    EXPECT_EQ(CombinationKey("01", false), "NotOBD01");
    EXPECT_TRUE(IsObdRadio(VariantRadio::Smart));
    EXPECT_FALSE(IsObdRadio(VariantRadio::BenzNoObd));
}

TEST(RowPlacementTest, FirstMatchingRuleDecides) {
    struct Case {
        const char* what;
        const char* serial;
        VariantRadio radio;
        const char* name;
        int row;  // -1: no row
        const char* column1;
    };
    const Case cases[] = {
        {"other code: at position", "968390000105", VariantRadio::NoObd, "BENZ", 4, "first"},
        {"97819 in Benz family: at listed count", "978190000001", VariantRadio::BenzObd, "BENZ", 2,
         "first"},
        {"BENZ under Benz+OBDII", "968390000101", VariantRadio::BenzObd, "BENZ", 1, "first"},
        {"BENZ under BENZ+NoOBDII shows catalogue version", "968390000101", VariantRadio::BenzNoObd,
         "BENZ", 1, "V9.99"},
        {"SPRINTER takes position 3", "968390000101", VariantRadio::Sprinter, "SPRINTER", 1, "at3"},
        {"SMART takes position 2", "968390000101", VariantRadio::Smart, "SMART", 1, "at2"},
        {"NoOBDII lists all at count", "968390000101", VariantRadio::NoObd, "SMART", 2, "first"},
        {"SMART hidden under Benz+OBDII", "968390000101", VariantRadio::BenzObd, "SMART", -1, ""},
        {"BENZ hidden under Sprinter", "968390000101", VariantRadio::Sprinter, "BENZ", -1, ""},
        {"other make hidden under BENZ+NoOBDII", "968390000101", VariantRadio::BenzNoObd, "AUDI",
         -1, ""},
    };
    for (const Case& c : cases) {
        PlacementInput in;
        in.sessionSerial = c.serial;
        in.checkedRadio = c.radio;
        in.position = 4;
        in.listedCount = 2;
        in.name = c.name;
        in.firstVersion = "first";
        in.versionNo = "V9.99";
        in.firstAtSmartPlace = "at2";
        in.firstAtSprinterPlace = "at3";
        const auto placement = PlaceDiagEntry(in);
        ASSERT_EQ(placement.has_value(), c.row >= 0) << c.what;
        if (placement) {
            EXPECT_EQ(placement->rowIndex, c.row) << c.what;
            EXPECT_EQ(placement->column1, c.column1) << c.what;
        }
    }
}

// A version is left out only if everything applies: code 01 without prefix 97819, Benz+OBDII or
// NoOBDII checked, package BENZ and a version strictly newer than V11.20. V11.20 itself stays and
// V11.21 goes.
TEST(VersionFilterTest, BenzVersionsNewerThanV1120LeftOutInBenzFamily) {
    struct Case {
        const char* serial;
        VariantRadio radio;
        const char* package;
        const char* version;
        bool leftOut;
    };
    const Case cases[] = {
        {"968390000101", VariantRadio::BenzObd, "BENZ", "V11.30", true},
        {"968390000101", VariantRadio::NoObd, "BENZ", "V11.21", true},
        {"968390000101", VariantRadio::BenzObd, "BENZ", "V11.20", false},
        {"968390000101", VariantRadio::Sprinter, "BENZ", "V11.30", false},
        {"968390000101", VariantRadio::BenzNoObd, "BENZ", "V11.30", false},
        {"978190000001", VariantRadio::BenzObd, "BENZ", "V11.30", false},
        {"968390000105", VariantRadio::BenzObd, "BENZ", "V11.30", false},
        {"968390000101", VariantRadio::BenzObd, "SMART", "V11.30", false},
    };
    for (const Case& c : cases) {
        // Only package id and version are set, because the filter goes by the package and not by
        // the name of the software.
        SlateSoft version;
        version.softPackageID = c.package;
        version.versionNo = c.version;
        EXPECT_EQ(LeavesVersionOut(c.serial, c.radio, version), c.leftOut)
            << c.serial << " " << static_cast<int>(c.radio) << " " << c.version;
    }
}

TEST(VariantLayoutTest, CombinationFromTheSessionLanguageFile) {
    testing::TempDir dir;
    // The language picks the file and the section is fixed. The bytes outside ASCII must come
    // through unchanged.
    dir.write("Langs/Chinese.ini",
              "[UpdateDeckDlg]\n05=English,\xe6\xb3\x95\xe8\xaf\xad\nNotOBD05=English\n");
    const std::vector<std::string> obd = {"OBDII+English", "OBDII+\xe6\xb3\x95\xe8\xaf\xad"};
    EXPECT_EQ(ReadCombinationItems(dir.path(), "Chinese", "05", true), obd);
    EXPECT_EQ(ReadCombinationItems(dir.path(), "Chinese", "05", false),
              std::vector<std::string>{"English"});
    // A missing key reads like an empty value, which still gives the single item "OBDII+".
    EXPECT_EQ(ReadCombinationItems(dir.path(), "Chinese", "99", true),
              std::vector<std::string>{"OBDII+"});
}

// The shipped files name the combinations in their own language; sorted, a different one would
// come first in each. The preselected item is the same combination (English) in every language.
TEST(VariantLayoutTest, ShippedLanguagesPreselectTheSameCombination) {
    struct Case {
        const char* language;
        const char* english;
    };
    const Case cases[] = {
        {"English", "English"},
        {"Chinese", "\xe8\x8b\xb1\xe8\xaf\xad"},
        {"French", "Anglais"},
        {"German", "Englisch"},
        {"Italian", "Inglese"},
        {"Portuguese", "Ingl\xc3\xaas"},
        {"Spanish", "Ingl\xc3\xa9s"},
        {"Russian",
         "\xd0\x90\xd0\xbd\xd0\xb3\xd0\xbb\xd0\xb8\xd0\xb9\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9"},
    };
    for (const Case& c : cases) {
        // The two states read different keys of the file, so the preselected item is checked for
        // both.
        for (const bool obd : {true, false}) {
            const CombinationBox box =
                ReadCombinationBox(UPDATEDECK_DATA_DIR, c.language, "01", obd);
            // Needed before the next line, which would otherwise index the items with -1.
            ASSERT_GE(box.selected, 0) << c.language;
            EXPECT_EQ(box.items[box.selected], std::string(obd ? "OBDII+" : "") + c.english)
                << c.language;
        }
    }
    // An empty value still has one empty item to select, while an empty code has no items and
    // therefore selects -1.
    EXPECT_EQ(MakeCombinationBox("05", false, "").selected, 0);
    EXPECT_EQ(MakeCombinationBox("", false, "English").selected, -1);
}

// Card mode ignores the product list and shows the serial text as it is, trailing space included,
// but loads the serial without the space. Device mode shows the products sorted, and the selected
// index refers to that sorted order.
TEST(SerialBoxTest, OpeningSerialByMode) {
    struct Case {
        const char* what;
        bool device;
        std::vector<std::string> products;
        std::vector<std::string> items;
        int selected;
        const char* loadSerial;
    };
    // In the second case the session's serial comes last in the reply but first in the box, hence
    // index 0. In the third it is missing, so the first sorted serial, 105, is taken and not the
    // first one received.
    const Case cases[] = {
        {"card mode shows the serial text",
         false,
         {"968390000105"},
         {"968390000101 "},
         0,
         "968390000101"},
        {"device mode selects the session's serial in the sorted box",
         true,
         {"968390000105", "968390000101"},
         {"968390000101", "968390000105"},
         0,
         "968390000101"},
        {"device mode without the session's serial takes the first",
         true,
         {"968390000113", "968390000105"},
         {"968390000105", "968390000113"},
         0,
         "968390000105"},
        {"device mode without products loads nothing", true, {}, {}, -1, ""},
    };
    for (const Case& c : cases) {
        const SerialBoxChoice choice =
            ChooseOpeningSerial(c.device, c.products, "968390000101", "968390000101 ");
        EXPECT_EQ(choice.items, c.items) << c.what;
        EXPECT_EQ(choice.selected, c.selected) << c.what;
        EXPECT_EQ(choice.loadSerial, c.loadSerial) << c.what;
    }
}

}  // namespace
}  // namespace updatedeck
