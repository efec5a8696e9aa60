/*
 * Serialises a JSON value with two-space indentation to standard output and adds the final newline
 * that writeString leaves out.
 */
#include "CliJson.h"

#include <json/writer.h>

#include <cstdio>

namespace updatedeck {

void PrintJson(const Json::Value& document) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, document);
    std::printf("%s\n", text.c_str());
}

}  // namespace updatedeck
