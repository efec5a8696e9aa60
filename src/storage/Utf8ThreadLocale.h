#pragma once

#include <locale.h>

namespace updatedeck {

// libarchive turns member names into the current locale's encoding. The program may run in the
// "C" locale, where a Chinese name has no form at all; while a package is read this thread uses
// a UTF-8 locale, so names arrive as UTF-8 whatever the process's locale is.
class Utf8ThreadLocale {
  public:
    Utf8ThreadLocale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
        if (locale_ != nullptr) {
            previous_ = uselocale(locale_);
        }
    }
    ~Utf8ThreadLocale() {
        if (locale_ != nullptr) {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

  private:
    locale_t locale_;
    locale_t previous_ = nullptr;
};

}  // namespace updatedeck
