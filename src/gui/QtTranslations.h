#pragma once

#include <string>

namespace updatedeck {

// Qt's own texts (the standard buttons of message boxes, the menus of text fields) in the
// interface language named as in the language files ("German"); English for a name Qt has no
// translation of. Loaded from the Qt installation's translations folder.
void UseQtTranslations(const std::string& languageName);

}  // namespace updatedeck
