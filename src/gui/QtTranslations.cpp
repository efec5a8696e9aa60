/*
 * Switches Qt's built-in texts to another language while the program runs. The interface language
 * name is looked up in a small table, and the code found there names the translation file to load.
 * One translator at most is installed through here, remembered in a static pointer between calls.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <string_view>

namespace updatedeck {
namespace {

struct QtLanguage {
    std::string_view languageName;
    const char* qtCode;
};

// Qt ships Brazilian Portuguese only; it reads well enough for the few standard buttons.
constexpr QtLanguage kQtLanguages[] = {
    {"German", "de"},  {"Chinese", "zh_CN"},    {"French", "fr"},  {"Spanish", "es"},
    {"Italian", "it"}, {"Portuguese", "pt_BR"}, {"Russian", "ru"},
};

// The name has to match exactly, including case; null means there is nothing to load.
const char* QtCode(const std::string& languageName) {
    for (const QtLanguage& entry : kQtLanguages) {
        if (entry.languageName == languageName) {
            return entry.qtCode;
        }
    }
    return nullptr;
}

}  // namespace

void UseQtTranslations(const std::string& languageName) {
    // The application owns the translator as its child, and the QPointer turns null if the
    // application deletes it first.
    static QPointer<QTranslator> installed;
    // The old translator goes before the new one is looked for, so an unknown name or a failed
    // load leaves Qt's own English.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const char* code = QtCode(languageName);
    if (!code) {
        return;  // Qt's texts are English already
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1String(code),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

}  // namespace updatedeck
