/*
 * Reads interface texts and the stored language name, and fills placeholders in texts. Reads go
 * through the shared LanguageFileCache and are cut by whole characters; the write goes straight to
 * the settings file. LoadText looks the file up on each call, while a LanguageTexts object looks
 * it up once and keeps the document for all its keys.
 */
#include "Texts.h"

#include "LanguageFileCache.h"
#include "ProfileFile.h"
#include "Utf8.h"

namespace updatedeck {
namespace {

// The private-profile read of one value, from the file parsed once for the whole process.
std::string ReadCachedString(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view fallback,
                             std::size_t maxChars) {
    const auto document = LanguageFileCache::Shared().Get(file);
    // A missing file and a missing key both end in the fallback, which is cut to maxChars as well.
    const auto value = document ? document->Get(section, key) : std::nullopt;
    return Utf8Truncate(value ? *value : fallback, maxChars);
}

}  // namespace

std::string LoadText(const std::string& file, std::string_view section, std::string_view key) {
    return ReadCachedString(file, section, key, "", kTextMaxChars);
}

std::string LanguageFile(const std::string& appDir, std::string_view languageName) {
    return appDir + "/Langs/" + std::string(languageName) + ".ini";
}

std::string SysConfigFile(const std::string& appDir) {
    return appDir + "/SysConfig.ini";
}

std::string ReadStoredLanguage(const std::string& appDir, std::string_view fallback,
                               std::size_t maxChars) {
    return ReadCachedString(SysConfigFile(appDir), "Language", "AppLanguageName", fallback,
                            maxChars);
}

bool WriteStoredLanguage(const std::string& appDir, std::string_view languageName) {
    return WriteProfileString(SysConfigFile(appDir), "Language", "AppLanguageName", languageName)
        .ok;
}

LanguageTexts::LanguageTexts(const std::string& file)
    : document_(LanguageFileCache::Shared().Get(file)) {}

std::string LanguageTexts::Get(std::string_view section, std::string_view key) const {
    // A default-constructed object has no document, so each key gives the empty text.
    const auto value = document_ ? document_->Get(section, key) : std::nullopt;
    return value ? Utf8Truncate(*value, kTextMaxChars) : std::string();
}

std::string LanguageTexts::Format(std::string_view section, std::string_view key,
                                  std::initializer_list<std::string_view> args) const {
    return FillPlaceholders(Get(section, key), args);
}

std::string FillPlaceholders(std::string text, std::initializer_list<std::string_view> args) {
    bool firstPlaced = false;
    int number = 1;
    for (std::string_view arg : args) {
        // The closing brace is part of the mark, so "{1}" does not match inside "{10}".
        std::string mark = "{";
        mark += std::to_string(number);
        mark += '}';
        // The search resumes behind the inserted argument, so one that contains its own mark
        // cannot loop forever: "x {1}" with "a{1}" gives "x a{1}", and the next search starts at
        // 6, the end of the text.
        for (std::size_t place = text.find(mark); place != std::string::npos;
             place = text.find(mark, place + arg.size())) {
            text.replace(place, mark.size(), arg);
            firstPlaced = firstPlaced || number == 1;
        }
        if (number == 1 && !firstPlaced && !arg.empty()) {
            text = text.empty() ? std::string(arg) : text + ": " + std::string(arg);
        }
        ++number;
    }
    return text;
}

}  // namespace updatedeck
