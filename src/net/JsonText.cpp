#include "JsonText.h"

#include <json/reader.h>

#include <memory>

namespace updatedeck {

std::optional<Json::Value> ParseJsonReply(std::string_view text) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) ||
        !root.isObject()) {
        return std::nullopt;
    }
    return root;
}

std::string JsonText(const Json::Value& object, const char* member) {
    if (!object.isObject() || !object.isMember(member)) {
        return {};
    }
    const Json::Value& value = object[member];
    if (value.isString() || value.isNumeric() || value.isBool()) {
        return value.asString();
    }
    return {};
}

std::optional<long long> JsonCode(const Json::Value& object, const char* member) {
    if (!object.isObject() || !object.isMember(member)) {
        return 0;
    }
    const Json::Value& value = object[member];
    if (value.isInt64()) {
        return value.asInt64();
    }
    return std::nullopt;
}

}  // namespace updatedeck
