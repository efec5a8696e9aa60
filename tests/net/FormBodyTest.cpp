/*
 * Compares generated multipart bodies and request header lines with their exact expected bytes.
 * The two form styles differ in boundary, in quoting of field names, in the space before "name"
 * and in the zero byte that ends only the quoted style, so the expected texts are spelled out in
 * full and not built from shared pieces.
 */
#include <gtest/gtest.h>

#include "net/FormBody.h"

namespace updatedeck {
namespace {

// The zero that ends a string literal is not part of a std::string, so it has to be appended to be
// compared.
std::string WithZero(std::string text) {
    text.push_back('\0');
    return text;
}

TEST(FormBody, QuotedNamesLoginFormIsByteExact) {
    const std::string body = BuildFormBody(
        FormStyle::QuotedNames, {{"login_key", "bob"}, {"password", "pw"}, {"app_id", "2520"}});
    const std::string expected = WithZero(
        "------!ab!\r\n"
        "Content-Disposition: form-data;name=\"login_key\"\r\n"
        "Content-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: 8bit\r\n"
        "\r\n"
        "bob\r\n"
        "------!ab!\r\n"
        "Content-Disposition: form-data;name=\"password\"\r\n"
        "Content-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: 8bit\r\n"
        "\r\n"
        "pw\r\n"
        "------!ab!\r\n"
        "Content-Disposition: form-data;name=\"app_id\"\r\n"
        "Content-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: 8bit\r\n"
        "\r\n"
        "2520\r\n"
        "------!ab!--\r\n");
    EXPECT_EQ(body, expected);
}

TEST(FormBody, FormWithoutFieldsHoldsOneEmptyPart) {
    // An empty form still has one part: the boundary line, a blank line where part headers would
    // end, an empty content line and the closing boundary.
    EXPECT_EQ(BuildFormBody(FormStyle::QuotedNames, {}),
              WithZero("------!ab!\r\n\r\n\r\n------!ab!--\r\n"));
    EXPECT_EQ(BuildFormBody(FormStyle::BareNames, {}), "--******\r\n\r\n\r\n--******--\r\n");
}

TEST(FormBody, BareNamesUnquotedNamesAndNoZeroByte) {
    // The second value is UTF-8 text of five bytes, which must pass through unchanged.
    const std::string body =
        BuildFormBody(FormStyle::BareNames, {{"cc", "42"}, {"serialNo", "\xE4\xB8\xAD\xC3\xA9"}});
    EXPECT_EQ(body,
              "--******\r\n"
              "Content-Disposition: form-data; name=cc\r\n"
              "Content-Type: text/plain; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: 8bit\r\n"
              "\r\n"
              "42\r\n"
              "--******\r\n"
              "Content-Disposition: form-data; name=serialNo\r\n"
              "Content-Type: text/plain; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: 8bit\r\n"
              "\r\n"
              "\xE4\xB8\xAD\xC3\xA9\r\n"
              "--******--\r\n");
}

TEST(FormBody, HeaderLinesInTheirOrder) {
    FormRequest request;
    request.contentTypeLine = std::string(kBareNamesContentType);
    request.extraHeaderLines = {"sign: 0123", "cc: 42"};
    // The caller's extra lines follow the four standard ones in the order given. The boundary here
    // is "******", and the body puts two more dashes before it.
    const std::vector<std::string> expected = {
        "Accept: */*",    "Connection: Keep-Alive",
        "Charset: UTF-8", "Content-Type: multipart/form-data;boundary=******",
        "sign: 0123",     "cc: 42"};
    EXPECT_EQ(BuildHeaderLines(request), expected);
}

}  // namespace
}  // namespace updatedeck
