/*
 * Builds the multipart body and the header lines of a form request. The style picks the delimiters
 * and the way names are written; the parts are joined as text and converted to UTF-8 in one go at
 * the end.
 */
#include "FormBody.h"

#include "app/TextCodec.h"

namespace updatedeck {
namespace {

constexpr const char* kCrLf = "\r\n";

struct StyleText {
    const char* delimiter;
    const char* closing;
    const char* nameOpen;
    const char* nameClose;
};

StyleText TextOf(FormStyle style) {
    if (style == FormStyle::QuotedNames) {
        return {"------!ab!", "------!ab!--", "Content-Disposition: form-data;name=\"", "\""};
    }
    return {"--******", "--******--", "Content-Disposition: form-data; name=", ""};
}

void AppendPart(std::string& body, const StyleText& text, const FormField& field) {
    body += text.delimiter;
    body += kCrLf;
    body += text.nameOpen + field.name + text.nameClose + kCrLf;
    body += "Content-Type: text/plain; charset=UTF-8\r\n";
    body += "Content-Transfer-Encoding: 8bit\r\n";
    body += kCrLf;
    body += field.value + kCrLf;
}

}  // namespace

std::string BuildFormBody(FormStyle style, const std::vector<FormField>& fields) {
    const StyleText text = TextOf(style);
    std::string body;
    for (const FormField& field : fields) {
        AppendPart(body, text, field);
    }
    // A form without fields still gets one delimiter, followed by empty lines, before the closing
    // one. In the quoted style that makes 16 bytes, 14 for the closing line and 1 for the NUL: 31
    // in all.
    if (fields.empty()) {
        body += std::string(text.delimiter) + kCrLf + kCrLf + kCrLf;
    }
    body += std::string(text.closing) + kCrLf;
    std::string wire = WideToUtf8(body);
    // Added after the conversion and counted in the string's size, so the NUL is sent as part of
    // the body.
    if (style == FormStyle::QuotedNames) {
        wire.push_back('\0');
    }
    return wire;
}

std::vector<std::string> BuildHeaderLines(const FormRequest& request) {
    std::vector<std::string> lines = {"Accept: */*", "Connection: Keep-Alive", "Charset: UTF-8",
                                      request.contentTypeLine};
    lines.insert(lines.end(), request.extraHeaderLines.begin(), request.extraHeaderLines.end());
    return lines;
}

}  // namespace updatedeck
