// List loads against the fake services: which rows appear where, with which texts, choices,
// messages and cache files.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "storage/CardIdentity.h"
#include "storage/InstallHistory.h"

namespace updatedeck::testing {
namespace {

using Histories = std::map<std::pair<int, int>, SoapResult<SlateSoftListResult>>;

// The serial and the radio together choose the listing rule. The first serial narrows the list to
// the radio's entry in the Benz cases; the one with prefix 97819 lists every entry with all
// versions; the last stands outside the family.
constexpr const char* kBenzFamily = "968390000101";
constexpr const char* kBenzFamily97819 = "978190000001";
constexpr const char* kOtherCode = "968390000105";

// Needed because Soft() fills in a date when none is given: such entries show 2026-05-01 in the
// rows below.
SlateSoft WithoutDate(SlateSoft soft) {
    soft.softUpdateTime.reset();
    return soft;
}

// The usual content of row 0: one software of the OBDII group, with software id 1 and detail id
// 101.
SoapResult<SlateSoftListResult> PublicScanner() {
    return SoftList({Soft(1, "Scanner OBDII", "V2.10", 101, "2026-10-01 09:00:00")});
}

// BENZ, SMART and SPRINTER at positions 1 to 3, then AUDI.
std::vector<SlateSoft> BenzFamilyEntries() {
    // The order matters: the Smart radio takes its version from position 2 and the Sprinter radio
    // from position 3, so moving an entry changes what the cases expect. BENZ alone carries a
    // package id.
    return {Soft(11, "BENZ", "V11.30", 1103, "2026-06-01 10:00:00", "BENZ"),
            Soft(12, "SMART", "V3.00", 1203, "2026-06-02 10:00:00"),
            Soft(13, "SPRINTER", "V5.00", 1305, "2026-06-03 10:00:00"),
            Soft(14, "AUDI", "V7.00", 1407, "2026-06-04 10:00:00")};
}

// Keyed by software id and language id; 1001 is the language Load asks for. The newest version
// comes first. History() dates each version 2026-01-01, while the expected rows show June dates,
// so a row's date comes from the catalogue entry and not from its history.
Histories BenzFamilyHistories() {
    return {{{11, 1001},
             History(11, "BENZ", {{"V11.30", 1103}, {"V11.20", 1102}, {"V11.10", 1101}}, "BENZ")},
            {{12, 1001}, History(12, "SMART", {{"V3.00", 1203}, {"V2.00", 1202}})},
            {{13, 1001}, History(13, "SPRINTER", {{"V5.00", 1305}})},
            {{14, 1001}, History(14, "AUDI", {{"V7.00", 1407}, {"V6.00", 1406}})}};
}

// One load: serial and radio, the fake replies, then what must be seen. `rows` are
// "name|version|installed|date", `count` is the line below the list, and `messages` are
// "title|text". An empty `diag` also makes the diagnostic reply carry an error code.
struct LoadCase {
    const char* what;
    const char* serial;
    VariantRadio radio;
    SoapResult<SlateSoftListResult> publicSofts;
    std::vector<SlateSoft> diag;
    Histories histories;
    std::vector<std::string> rows;
    std::string count;
    std::vector<std::string> messages;
    std::vector<std::string> failed;  // the queries the outcome names, in order
};

// Row 0 belongs to the public software and diagnostic rows start at 1. If diagnostic rows follow
// but no public one fits, row 0 stays as "|||" and is counted: with public code 405 and AUDI the
// total is 2. "(incomplete)" follows the total when a query failed, not when a history was merely
// empty. In the Benz+OBDII case the history offers V11.30, V11.20 and V11.10, and the row shows
// V11.20 with the entry's own date.
std::vector<LoadCase> LoadCases() {
    return {
        {"other code: rows at their positions, count up to 4",
         kOtherCode,
         VariantRadio::BenzObd,
         PublicScanner(),
         {Soft(21, "AUDI", "V7.00", 2107), Soft(22, "BMW", "V8.00", 2208),
          Soft(23, "USA FORD", "V9.00", 2309)},
         {{{21, 1001}, History(21, "AUDI", {{"V7.00", 2107}})},
          {{22, 1001}, History(22, "BMW", {{"V8.00", 2208}})},
          {{23, 1001}, History(23, "USA FORD", {{"V9.00", 2309}})}},
         {"Scanner OBDII|V2.10||2026-10-01", "AUDI|V7.00||2026-05-01", "BMW|V8.00||2026-05-01",
          "FORD|V9.00||2026-05-01"},
         "Total: 4 item(s)",
         {},
         {}},
        {"an empty history is skipped; the next entry keeps its position (appended)",
         kOtherCode,
         VariantRadio::BenzObd,
         PublicScanner(),
         {Soft(21, "AUDI", "V7.00", 2107), Soft(22, "BMW", "V8.00", 2208),
          Soft(23, "CITROEN", "V9.00", 2309)},
         {{{22, 1001}, History(22, "BMW", {{"V8.00", 2208}})},
          {{23, 1001}, History(23, "CITROEN", {{"V9.00", 2309}})}},
         {"Scanner OBDII|V2.10||2026-10-01", "BMW|V8.00||2026-05-01", "CITROEN|V9.00||2026-05-01"},
         "Total: 3 item(s)",
         {},
         {}},
        {"Sprinter+OBDII: only SPRINTER, version from position 3",
         kBenzFamily,
         VariantRadio::Sprinter,
         PublicScanner(),
         BenzFamilyEntries(),
         BenzFamilyHistories(),
         {"Scanner OBDII|V2.10||2026-10-01", "SPRINTER|V5.00||2026-06-03"},
         "Total: 2 item(s)",
         {},
         {}},
        {"Smart+OBDII: only SMART, version from position 2",
         kBenzFamily,
         VariantRadio::Smart,
         PublicScanner(),
         BenzFamilyEntries(),
         BenzFamilyHistories(),
         {"Scanner OBDII|V2.10||2026-10-01", "SMART|V3.00||2026-06-02"},
         "Total: 2 item(s)",
         {},
         {}},
        {"Benz+OBDII: BENZ with the newest version it may offer",
         kBenzFamily,
         VariantRadio::BenzObd,
         PublicScanner(),
         BenzFamilyEntries(),
         BenzFamilyHistories(),
         {"Scanner OBDII|V2.10||2026-10-01", "BENZ|V11.20||2026-06-01"},
         "Total: 2 item(s)",
         {},
         {}},
        {"BENZ+NoOBDII: BENZ with the catalogue's version, no public row of the OBDII group",
         kBenzFamily,
         VariantRadio::BenzNoObd,
         PublicScanner(),
         BenzFamilyEntries(),
         BenzFamilyHistories(),
         {"|||", "BENZ|V11.30||2026-06-01"},
         "Total: 2 item(s)",
         {},
         {}},
        {"NoOBDII in the Benz family lists every entry at its count",
         kBenzFamily,
         VariantRadio::NoObd,
         SoftList({Soft(2, "Scanner NoOBD", "V2.20", 102, "2026-10-02 09:00:00")}),
         BenzFamilyEntries(),
         BenzFamilyHistories(),
         {"Scanner NoOBD|V2.20||2026-10-02", "BENZ|V11.20||2026-06-01", "SMART|V3.00||2026-06-02",
          "SPRINTER|V5.00||2026-06-03", "AUDI|V7.00||2026-06-04"},
         "Total: 5 item(s)",
         {},
         {}},
        {"prefix 97819 in the Benz family: every entry at its count, BENZ unfiltered",
         kBenzFamily97819,
         VariantRadio::BenzObd,
         PublicScanner(),
         BenzFamilyEntries(),
         BenzFamilyHistories(),
         {"Scanner OBDII|V2.10||2026-10-01", "BENZ|V11.30||2026-06-01", "SMART|V3.00||2026-06-02",
          "SPRINTER|V5.00||2026-06-03", "AUDI|V7.00||2026-06-04"},
         "Total: 5 item(s)",
         {},
         {}},
        {"public code 405: an empty row 0, diagnostic rows from row 1",
         kOtherCode,
         VariantRadio::BenzObd,
         SoftList({}, 405),
         {Soft(21, "AUDI", "V7.00", 2107)},
         {{{21, 1001}, History(21, "AUDI", {{"V7.00", 2107}})}},
         {"|||", "AUDI|V7.00||2026-05-01"},
         "Total: 2 item(s)",
         {},
         {}},
        {"public code 500: server error shown, an empty row 0 stands in",
         kOtherCode,
         VariantRadio::BenzObd,
         SoftList({}, 500),
         {Soft(21, "AUDI", "V7.00", 2107)},
         {{{21, 1001}, History(21, "AUDI", {{"V7.00", 2107}})}},
         {"|||", "AUDI|V7.00||2026-05-01"},
         "Total: 2 item(s) (incomplete)",
         {"Hint|Server error"},
         {"queryLatestPublicSofts"}},
        {"public group by NoOBD after the first character; question marks removed; no date "
         "gives today",
         kOtherCode,
         VariantRadio::BenzObd,
         SoftList({Soft(2, "Scanner NoOBD", "V2.20", 102),
                   WithoutDate(Soft(3, "NoOBD Tool?", "V1.00", 103))}),
         {},
         {},
         {"NoOBD Tool|V1.00||2026-3-7"},
         "Total: 1 item(s)",
         {},
         {}},
        {"failed public and history calls are reported; the entry is skipped",
         kOtherCode,
         VariantRadio::BenzObd,
         FailedCall(),
         {Soft(21, "AUDI", "V7.00", 2107), Soft(22, "BMW", "V8.00", 2208)},
         {{{21, 1001}, FailedCall()}, {{22, 1001}, History(22, "BMW", {{"V8.00", 2208}})}},
         {"|||", "BMW|V8.00||2026-05-01"},
         "Total: 2 item(s) (incomplete)",
         {"Hint|Timed out", "Hint|Timed out"},
         {"queryLatestPublicSofts", "queryHistoryDiagSofts"}},
        {"diagnostic code other than 0: no rows, no message",
         kOtherCode,
         VariantRadio::BenzObd,
         PublicScanner(),
         {},
         {},
         {"Scanner OBDII|V2.10||2026-10-01"},
         "Total: 1 item(s)",
         {},
         {}},
    };
}

TEST(CatalogueLoadTest, RowsCountMessagesAndFailedQueries) {
    for (const LoadCase& c : LoadCases()) {
        // Each case gets a fixture of its own, because the model keeps entries from one load to
        // the next.
        CatalogueFixture fixture;
        fixture.soap.publicSofts = c.publicSofts;
        // Reply code 1 goes with an empty list, and any entry makes it 0. That is how the last
        // case gets its diagnostic error code, which must leave just the public row and no
        // message.
        fixture.soap.diagSofts = SoftList(c.diag, c.diag.empty() ? 1 : 0);
        fixture.soap.histories = c.histories;
        const CatalogueOutcome outcome = fixture.Load(c.serial, c.radio);
        // A skipped entry leaves no gap: when AUDI's history call fails, BMW moves up to row 1
        // behind the empty row 0.
        EXPECT_EQ(fixture.Rows(), c.rows) << c.what;
        EXPECT_EQ(fixture.list.countText(), c.count) << c.what;
        // Each failed call is told on its own, so two time-outs in one load give the same message
        // twice.
        EXPECT_EQ(fixture.messages.lines("|"), c.messages) << c.what;
        std::vector<std::string> failed;
        // Compares just the names of the failed queries, in the order they were kept. Public code
        // 500 puts a name here, while code 405 does not: that is a normal answer without software.
        for (const Failure& failure : outcome.failures) {
            failed.push_back(failure.where);
        }
        EXPECT_EQ(failed, c.failed) << c.what;
    }
}

TEST(CatalogueLoadTest, ChoicesOfARowComeFromItsOwnEntry) {
    // `choices` holds one list per row, row 0 first. Each diagnostic row offers its versions
    // newest first and ends with an empty choice.
    struct Case {
        const char* what;
        const char* serial;
        VariantRadio radio;
        std::vector<std::vector<std::string>> choices;  // per row
    };
    const Case cases[] = {
        {"Sprinter row offers position 3",
         kBenzFamily,
         VariantRadio::Sprinter,
         {{}, {"V5.00", ""}}},
        {"Smart row offers position 2",
         kBenzFamily,
         VariantRadio::Smart,
         {{}, {"V3.00", "V2.00", ""}}},
        {"BENZ row leaves the newer versions out",
         kBenzFamily,
         VariantRadio::BenzObd,
         {{}, {"V11.20", "V11.10", ""}}},
        {"rows at the listed count still offer their own versions",
         kBenzFamily,
         VariantRadio::NoObd,
         {{},
          {"V11.20", "V11.10", ""},
          {"V3.00", "V2.00", ""},
          {"V5.00", ""},
          {"V7.00", "V6.00", ""}}},
    };
    for (const Case& c : cases) {
        CatalogueFixture fixture;
        // With no public software, row 0 offers nothing, yet the diagnostic rows still begin at 1.
        fixture.soap.publicSofts = SoftList({});
        fixture.soap.diagSofts = SoftList(BenzFamilyEntries());
        fixture.soap.histories = BenzFamilyHistories();
        fixture.Load(c.serial, c.radio);
        // A new query object, not the one that loaded: the choices must come from what the load
        // left in the fixture.
        const CatalogueQueries queries = fixture.Queries(c.serial);
        for (std::size_t row = 0; row < c.choices.size(); ++row) {
            // The Sprinter radio shows the third catalogue entry in row 1, and asking for row 1
            // must give that entry's V5.00, not the versions of BENZ, which is first in the
            // catalogue.
            EXPECT_EQ(queries.VersionChoices(static_cast<int>(row)), c.choices[row])
                << c.what << ", row " << row;
        }
    }
}

TEST(CatalogueLoadTest, SkippedEntryDoesNotShiftTheChoicesOfLaterRows) {
    CatalogueFixture fixture;
    fixture.soap.publicSofts = PublicScanner();
    // AUDI gets no history below and is skipped, so BMW, second in the catalogue, lands in row 1.
    // Its V2.10 is also the version of the public row, so the version text alone could not tell
    // the two rows apart.
    fixture.soap.diagSofts =
        SoftList({Soft(21, "AUDI", "V7.00", 2107), Soft(22, "BMW", "V2.10", 2210)});
    fixture.soap.histories = {{{22, 1001}, History(22, "BMW", {{"V2.10", 2210}, {"V2.00", 2200}})}};
    fixture.Load(kOtherCode, VariantRadio::BenzObd);
    // Stops here if the rows are not the public one and BMW, since the row number asked for below
    // would then mean something else.
    ASSERT_EQ(fixture.Rows().size(), 2u);
    const std::vector<std::string> expected = {"V2.10", "V2.00", ""};
    EXPECT_EQ(fixture.Queries(kOtherCode).VersionChoices(1), expected);
}

TEST(CatalogueLoadTest, HistoriesFillMapsAndCacheFiles) {
    // Both serials load the same BENZ history. They differ in what the list offers, but the ids,
    // names and version ids kept must come out the same.
    for (const char* serial : {kBenzFamily, kBenzFamily97819}) {
        CatalogueFixture fixture;
        fixture.soap.publicSofts = PublicScanner();
        fixture.soap.diagSofts = SoftList({BenzFamilyEntries()[0]});
        fixture.soap.histories = BenzFamilyHistories();
        fixture.Load(serial, VariantRadio::BenzObd);
        // The file for language 1001, the one Load asks for.
        const std::string cache = fixture.CacheFile(1001);
        // Every version goes to the cache file, whatever the list offers.
        for (const char* line : {"[11]", "V11.30=1103", "V11.20=1102", "V11.10=1101"}) {
            EXPECT_NE(cache.find(line), std::string::npos) << serial << ": " << line;
        }
        // Beside the section [11] with an id for each version, the file has a line with the
        // versions on offer, each followed by a comma. V11.30 is missing there for the first
        // serial but stays in the section. The std::string makes this a comparison of texts; two
        // const char* would compare addresses.
        const std::string list =
            serial == std::string(kBenzFamily) ? "11=V11.20,V11.10," : "11=V11.30,V11.20,V11.10,";
        EXPECT_NE(cache.find(list), std::string::npos) << serial << "\n" << cache;
        const CatalogueState state = fixture.model.Snapshot();
        // The software ids are indexed by row: BENZ is in row 1, and row 2, which has no software,
        // stays 0.
        EXPECT_EQ(state.softIds[1], 11);
        EXPECT_EQ(state.softIds[2], 0);
        EXPECT_EQ(state.nameToSoftId.at("Scanner OBDII"), "1");
        EXPECT_EQ(state.nameToSoftId.at("BENZ"), "11");
        EXPECT_EQ(state.detailIdToName.at("101"), "Scanner OBDII");
        // Old versions are named too, not just the newest, so a detail id such as 1101 leads back
        // to its software.
        EXPECT_EQ(state.detailIdToName.at("1101"), "BENZ");
        // One detail id is kept per software, that of the first version in the history: 1103 for
        // V11.30.
        EXPECT_EQ(state.softIdToDetailId.at("11"), "1103");
        // The last version is V11.30 for both serials, even where the list offers nothing newer
        // than V11.20.
        EXPECT_EQ(state.lastVersion, "V11.30");
    }
}

TEST(CatalogueLoadTest, InstalledVersionByShownName) {
    CatalogueFixture fixture;
    // The file knows the software by the name the list shows, "TOYOTA/LEXUS", while the service
    // calls it "TOYOTA". The installed version is found because the lookup uses the shown name.
    fixture.dir.write("Version.ini", "[SoftVersion]\nTOYOTA/LEXUS=V1.00\nScanner OBDII=V2.00\n");
    fixture.soap.publicSofts = PublicScanner();
    fixture.soap.diagSofts = SoftList({Soft(31, "TOYOTA", "V1.10", 3110)});
    fixture.soap.histories = {{{31, 1001}, History(31, "TOYOTA", {{"V1.10", 3110}})}};
    fixture.Load(kOtherCode, VariantRadio::BenzObd);
    const std::vector<std::string> rows = {"Scanner OBDII|V2.10|V2.00|2026-10-01",
                                           "TOYOTA/LEXUS|V1.10|V1.00|2026-05-01"};
    EXPECT_EQ(fixture.Rows(), rows);
    // The shown name also has to lead back to the software's id, since a row carries no id of its
    // own.
    EXPECT_EQ(fixture.model.SoftIdOfName("TOYOTA/LEXUS"), "31");
}

// TOYOTA went onto the card of 968390000105 twice, V1.00 then V1.10; "Version.ini" says V0.90,
// what this PC installed on another scanner's card since. The list of the card shows V1.10, the
// list of the other card "Version.ini"'s V0.90, and both the public row's from "Version.ini",
// which the card never got.
TEST(CatalogueLoadTest, InstalledVersionOfTheCardSignedInWith) {
    CatalogueFixture fixture;
    TempDir card;
    TempDir other;
    // Gives each folder the identity of a scanner, so the two cards differ by serial as well as by
    // path.
    ASSERT_TRUE(WriteCardIdentity(card.path(), {kOtherCode, "pw"}).ok);
    ASSERT_TRUE(WriteCardIdentity(other.path(), {"968390000117", "pw"}).ok);
    const InstallHistory history = InstallHistory::InAppDir(fixture.dir.path());
    // The two installs as a chain: nothing to V1.00, then V1.00 to V1.10. Both records carry the
    // same time, so their order in the history decides that V1.10 is the later one.
    for (const auto& [from, to] : {std::pair{"", "V1.00"}, {"V1.00", "V1.10"}}) {
        InstallRecord record;
        record.time = "2026-12-14T20:52:33Z";
        record.target = {InstallTarget::Kind::Card, kOtherCode, card.path()};
        record.name = "TOYOTA/LEXUS";
        record.from = from;
        record.to = to;
        record.installed = true;
        ASSERT_TRUE(history.Append(record).ok);
    }
    fixture.dir.write("Version.ini", "[SoftVersion]\nTOYOTA/LEXUS=V0.90\nScanner OBDII=V2.00\n");
    fixture.soap.publicSofts = PublicScanner();
    fixture.soap.diagSofts = SoftList({Soft(31, "TOYOTA", "V1.10", 3110)});
    fixture.soap.histories = {{{31, 1001}, History(31, "TOYOTA", {{"V1.10", 3110}})}};
    // The catalogue serial is the same in both loads; just the target changes, so a difference in
    // the installed column comes from the card.
    fixture.Load(kOtherCode, VariantRadio::BenzObd, 1, {card.path(), "", kOtherCode});
    EXPECT_EQ(fixture.Rows(), (std::vector<std::string>{"Scanner OBDII|V2.10|V2.00|2026-10-01",
                                                        "TOYOTA/LEXUS|V1.10|V1.10|2026-05-01"}));
    // The history has no record for this card's serial, so the column falls back to "Version.ini".
    // This second load into the same list must also replace the V1.10 shown before.
    fixture.Load(kOtherCode, VariantRadio::BenzObd, 1, {other.path(), "", "968390000117"});
    EXPECT_EQ(fixture.Rows(), (std::vector<std::string>{"Scanner OBDII|V2.10|V2.00|2026-10-01",
                                                        "TOYOTA/LEXUS|V1.10|V0.90|2026-05-01"}));
}

TEST(CatalogueLoadTest, MapsKeepTheirFirstInsertAcrossLoads) {
    CatalogueFixture fixture;
    fixture.soap.publicSofts = PublicScanner();
    fixture.soap.diagSofts = SoftList({Soft(21, "AUDI", "V7.00", 2107)});
    fixture.soap.histories = {{{21, 1001}, History(21, "AUDI", {{"V7.00", 2107}})}};
    fixture.Load(kOtherCode, VariantRadio::BenzObd);
    // The second load brings a newer version and a new name for the same software 21, while the
    // model still holds the first load's entries.
    fixture.soap.diagSofts = SoftList({Soft(21, "AUDI", "V7.10", 2117)});
    fixture.soap.histories = {
        {{21, 1001}, History(21, "AUDI-NEW", {{"V7.10", 2117}, {"V7.00", 2107}})}};
    fixture.Load(kOtherCode, VariantRadio::BenzObd);
    const CatalogueState state = fixture.model.Snapshot();
    // The software's entry stays at 2107 from the first load, although the second history begins
    // with 2117: a key that exists is not overwritten.
    EXPECT_EQ(state.softIdToDetailId.at("21"), "2107");
    EXPECT_EQ(state.detailIdToName.at("2107"), "AUDI");
    // 2117 is a new key and takes the new name, while 2107 keeps "AUDI" even though the second
    // history lists it under "AUDI-NEW".
    EXPECT_EQ(state.detailIdToName.at("2117"), "AUDI-NEW");
    // The last version is a single value, not a map, so the second load does replace it.
    EXPECT_EQ(state.lastVersion, "V7.10");
}

TEST(CatalogueLoadTest, ProductListByReplyCode) {
    // The reply code decides alone: both products are in each reply, so an empty `serials` means
    // that the code made the load drop them. Code 662 shows a message but counts as answered; 500
    // and the unknown 7 count as failures, the latter told with its number and the service's text,
    // "7,odd".
    struct Case {
        const char* serial;
        int code;
        std::vector<std::string> serials;
        std::vector<std::string> messages;
        const char* productType;
        bool answered;  // an account without products is an answer; an error code is not
    };
    const Case cases[] = {
        {kOtherCode, 0, {"968390000105", "968390000101"}, {}, "Multi-system Scanner", true},
        {kBenzFamily97819, 0, {"968390000105", "968390000101"}, {}, "HB1TF", true},
        {kOtherCode, 500, {}, {"Hint|Server error"}, "Multi-system Scanner", false},
        {kOtherCode, 662, {}, {"Hint|No product"}, "Multi-system Scanner", true},
        {kOtherCode, 7, {}, {"Hint|Error Code: 7,odd"}, "Multi-system Scanner", false},
    };
    for (const Case& c : cases) {
        CatalogueFixture fixture;
        // The call itself succeeds in every case, which leaves the code inside the reply as the
        // one thing that can make the load fail.
        fixture.soap.products.outcome.succeeded = true;
        fixture.soap.products.value.code = c.code;
        fixture.soap.products.value.message = "odd";
        for (const char* serial : {"968390000105", "968390000101"}) {
            ProductDto product;
            product.serialNo = serial;
            fixture.soap.products.value.productDTOs.push_back(product);
        }
        const ProductList products = fixture.Queries(c.serial).LoadProductList();
        EXPECT_EQ(products.serials, c.serials) << c.code;
        EXPECT_EQ(products.outcome.ok(), c.answered) << c.code;
        EXPECT_EQ(fixture.messages.lines("|"), c.messages) << c.code;
        // The product type sent with the query depends on the serial: prefix 97819 asks for
        // another type than the rest.
        EXPECT_EQ(fixture.soap.productType(), c.productType) << c.serial;
    }
}

TEST(CatalogueLoadTest, PublicLanguageIsChineseOrEnglish) {
    // Pairs of the interface's language id and the id that must go out: 1002 stays as it is, while
    // 1, an id the query does not pass on, becomes 1001 just as 1001 itself does.
    for (const auto& [uiLanId, sent] : {std::pair{1002, 1002}, {1, 1001}, {1001, 1001}}) {
        CatalogueFixture fixture;
        RecordedList list;
        // Calls the public query directly instead of through Load, which has its language fixed at
        // 1001.
        fixture.Queries(kOtherCode)
            .LoadPublicCatalogue(kOtherCode, uiLanId, {list, list},
                                 InstalledColumn(fixture.dir.path()));
        // Must hold before the first request is read; it also shows that one load asks once.
        ASSERT_EQ(fixture.soap.publicRequests().size(), 1u);
        EXPECT_EQ(fixture.soap.publicRequests()[0].lanId, sent);
        EXPECT_EQ(fixture.soap.publicRequests()[0].defaultLanId, 1001);
    }
}

// A version text the cache file cannot hold as a key costs that version's id only: the other
// versions of the same software keep theirs, so a download of one of them finds it.
TEST(CatalogueLoadTest, AVersionTextTheCacheCannotHoldCostsOnlyThatVersionsId) {
    // Each text would upset an INI file if written as a key. The first, for example, breaks the
    // line and opens a second section [21], which belongs to AUDI; the others are an empty key, a
    // bare "=", and lines that would read as a section or a comment.
    for (const std::string refused : {"V8.00\n[21]", "", "=", "[V8.00", ";V8.00"}) {
        CatalogueFixture fixture;
        fixture.soap.diagSofts =
            SoftList({Soft(21, "AUDI", "V7.00", 2107), Soft(22, "BMW", "V8.10", 2210),
                      Soft(23, "SEAT", "V9.00", 2309)});
        // The refused version stands in the middle software, after a valid version, so ids lost
        // before it, beside it or after it would all be noticed.
        fixture.soap.histories = {
            {{21, 1001}, History(21, "AUDI", {{"V7.00", 2107}})},
            {{22, 1001}, History(22, "BMW", {{"V8.10", 2210}, {refused, 2208}})},
            {{23, 1001}, History(23, "SEAT", {{"V9.00", 2309}})}};
        fixture.Load(kOtherCode, VariantRadio::BenzObd);
        const std::string cache = fixture.CacheFile(1001);
        // 2210 is the valid version in the same history as the refused one, and 2309 belongs to
        // the software loaded after it.
        for (const char* id : {"2107", "2210", "2309"}) {
            EXPECT_NE(cache.find(id), std::string::npos) << refused << "\n" << cache;
        }
        // Searches the whole file, so the id may not turn up under a mangled key or in another
        // section either.
        EXPECT_EQ(cache.find("2208"), std::string::npos) << refused << "\n" << cache;
        // Row 0 and the three diagnostic rows: the refused version costs no row, BMW included.
        EXPECT_EQ(fixture.Rows().size(), 4u) << refused;
    }
}

// A SOAP Fault in the styles a .NET service sends, on each query of the list: the load keeps
// the failure under the query's name and tells it with the fault's text, or the query's name
// alone when the fault has none.
TEST(CatalogueLoadTest, FaultsOfEveryQueryAreKeptAndTold) {
    const std::string server = "Server was unable to process request. ---> Object reference";
    // `text` tells an empty faultstring from a missing one. Neither leaves anything to show, so
    // both are told as "status 12", made from the outcome's status.
    const struct {
        const char* style;
        std::optional<std::string> text;
        std::string told;
    } faults[] = {
        {".NET with detail", server, server},
        {"without detail", server, server},
        {"empty faultstring", std::string(), "status 12"},
        {"no faultstring", std::nullopt, "status 12"},
    };
    const char* queries[] = {"getRegisteredProductsForSlate", "queryLatestPublicSofts",
                             "queryLatestDiagSofts", "queryHistoryDiagSofts"};
    for (const auto& fault : faults) {
        for (const std::string query : queries) {
            SCOPED_TRACE(query + " " + fault.style);
            CatalogueFixture fixture;
            SoapResult<SlateSoftListResult> failed;
            // A fault and not a time-out: the call failed with status 12 and carries the fault
            // record, whose text is the one part that changes from style to style.
            failed.outcome = {false, 12, SoapFaultRecord{"soap:Server", fault.text}, 5,
                              std::nullopt};
            // Just the query under test fails and the others answer normally. The load thus gets
            // as far as that query, and exactly one failure can be expected.
            fixture.soap.publicSofts = query == "queryLatestPublicSofts" ? failed : PublicScanner();
            fixture.soap.diagSofts = query == "queryLatestDiagSofts"
                                         ? failed
                                         : SoftList({Soft(21, "AUDI", "V7.00", 2107)});
            // The history is asked for because the diagnostic list names AUDI; when that list
            // itself fails, this reply goes unused.
            fixture.soap.histories = {{{21, 1001},
                                       query == "queryHistoryDiagSofts"
                                           ? failed
                                           : History(21, "AUDI", {{"V7.00", 2107}})}};
            // Set in every round, whichever query is under test. The list loads still expect a
            // single failure, so they must not ask for the products.
            fixture.soap.products.outcome = failed.outcome;
            CatalogueOutcome outcome;
            // The product list is a load of its own, so this query is reached by another call;
            // both give the same kind of outcome.
            if (query == "getRegisteredProductsForSlate") {
                outcome = fixture.Queries(kOtherCode).LoadProductList().outcome;
            } else {
                outcome = fixture.Load(kOtherCode, VariantRadio::BenzObd);
            }
            // Has to hold before the first failure is read below.
            ASSERT_EQ(outcome.failures.size(), 1u);
            EXPECT_EQ(outcome.failures[0].where, query);
            // The session's text "Failed {1}: {2}" is filled with the query's name and the fault,
            // for example "Hint|Failed queryLatestDiagSofts: status 12". One line in the list also
            // means that the fault is told once.
            EXPECT_EQ(fixture.messages.lines("|"),
                      std::vector<std::string>{"Hint|Failed " + query + ": " + fault.told});
        }
    }
}

}  // namespace
}  // namespace updatedeck::testing
