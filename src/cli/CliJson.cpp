#include "CliJson.h"

#include <json/writer.h>

#include <atomic>
#include <cstdio>

#include "app/Utf8.h"

namespace updatedeck {
namespace {

std::atomic<bool> documentPrinted{false};

Json::Value WithValidStrings(const Json::Value& value) {
    if (value.isString()) {
        return EscapedInvalidUtf8(value.asString());
    }
    if (value.isArray()) {
        Json::Value out(Json::arrayValue);
        for (const Json::Value& item : value) {
            out.append(WithValidStrings(item));
        }
        return out;
    }
    if (value.isObject()) {
        Json::Value out(Json::objectValue);
        for (const std::string& name : value.getMemberNames()) {
            out[EscapedInvalidUtf8(name)] = WithValidStrings(value[name]);
        }
        return out;
    }
    return value;
}

}  // namespace

std::string EscapedInvalidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharLength(text, pos);
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (length == 1 && byte >= 0x80) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out.append(text.substr(pos, length));
        }
        pos += length;
    }
    return out;
}

void PrintJson(const Json::Value& document) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, WithValidStrings(document));
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    documentPrinted = true;
}

bool JsonDocumentPrinted() {
    return documentPrinted;
}

Json::Value FailedQueriesJson(const std::vector<Failure>& failures) {
    Json::Value list(Json::arrayValue);
    for (const Failure& failure : failures) {
        Json::Value entry(Json::objectValue);
        entry["query"] = failure.where;
        entry["why"] = failure.why;
        list.append(entry);
    }
    return list;
}

Json::Value FailureDocument(int status, const std::vector<std::string>& messages) {
    Json::Value document(Json::objectValue);
    document["status"] = status;
    document["messages"] = Json::Value(Json::arrayValue);
    for (const std::string& message : messages) {
        document["messages"].append(message);
    }
    return document;
}

}  // namespace updatedeck
