#include "Failure.h"

namespace updatedeck {

std::string Failure::Text() const {
    if (where.empty() || why.empty()) {
        return where + why;
    }
    return where + ": " + why;
}

Failure Within(std::string_view outer, Failure inner) {
    if (!outer.empty()) {
        inner.where =
            inner.where.empty() ? std::string(outer) : std::string(outer) + ": " + inner.where;
    }
    return inner;
}

}  // namespace updatedeck
