#include <gtest/gtest.h>
#include <json/json.h>

#include "net/JsonText.h"
#include "net/TextReplyReader.h"

namespace updatedeck {
namespace {

std::string Read(std::string_view body, std::size_t chunk = 7) {
    TextReplyReader reader;
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        reader.Feed(body.substr(at, chunk));
    }
    return reader.Finish();
}

TEST(TextReplyReader, LineRules) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    } cases[] = {
        {"empty body", "", ""},
        {"no line feed is one line", "{\"a\":1}", "{\"a\":1}\r\n"},
        {"line feed kept, CR LF appended", "a\nb\n", "a\n\r\nb\n\r\n"},
        {"CR LF line ends give LF CR LF", "a\r\nb\r\n", "a\n\r\nb\n\r\n"},
        {"stray carriage returns dropped", "a\rb", "ab\r\n"},
        {"last line without feed", "a\nb", "a\n\r\nb\r\n"},
        {"empty lines kept", "\n\n", "\n\r\n\n\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.body), c.text) << c.name;
        EXPECT_EQ(Read(c.body, 1), c.text) << c.name << " fed byte by byte";
    }
}

TEST(TextReplyReader, LongLinesComeInPiecesOfAtMostTheLimit) {
    const std::size_t limit = TextReplyReader::kMaxPieceBytes;
    EXPECT_EQ(limit, 131068u);
    const std::string line(2 * limit + 5, 'x');
    const std::string text = Read(line + "\n", 4096);
    const std::string expected = std::string(limit, 'x') + "\r\n" + std::string(limit, 'x') +
                                 "\r\n" + std::string(5, 'x') + "\n\r\n";
    EXPECT_EQ(text, expected);
}

TEST(TextReplyReader, PieceBoundaryNeverCutsACharacter) {
    TextReplyReader reader(4);
    reader.Feed(
        "ab\xE4\xB8\xAD"
        "cd");  // the 3-byte character would straddle byte 4
    EXPECT_EQ(reader.Finish(),
              "ab\r\n\xE4\xB8\xAD"
              "c\r\nd\r\n");
}

TEST(TextReplyReader, JsonOfCrLfBodyStillParses) {
    const std::string text = Read("{\r\n  \"code\": 0,\r\n  \"msg\": \"success\"\r\n}\r\n");
    const auto json = ParseJsonReply(text);
    ASSERT_TRUE(json);
    EXPECT_EQ(JsonText(*json, "msg"), "success");
}

TEST(JsonText, ScalarsAsText) {
    const auto json = ParseJsonReply(
        R"({"s":"x","i":42,"n":-7,"b":true,"f":false,"d":1.5,"a":[1],"o":{},"z":null})");
    ASSERT_TRUE(json);
    const std::pair<const char*, const char*> cases[] = {
        {"s", "x"},   {"i", "42"}, {"n", "-7"}, {"b", "true"}, {"f", "false"},
        {"d", "1.5"}, {"a", ""},   {"o", ""},   {"z", ""},     {"missing", ""}};
    for (const auto& [member, text] : cases) {
        EXPECT_EQ(JsonText(*json, member), text) << member;
    }
    EXPECT_EQ(JsonCode(*json, "missing"), 0);
    EXPECT_EQ(JsonCode(*json, "i"), 42);
    EXPECT_EQ(JsonCode(*json, "s"), std::nullopt);
    EXPECT_FALSE(ParseJsonReply("<html>"));
    EXPECT_FALSE(ParseJsonReply("[1,2]"));
}

}  // namespace
}  // namespace updatedeck
