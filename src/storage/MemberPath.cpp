/*
 * Builds a relative path out of a member name part by part, or refuses the name whole: "a\.\b//c"
 * comes out as "a/b/c".
 */
#include "MemberPath.h"

#include <algorithm>

namespace updatedeck {

std::optional<std::string> SafeRelativePath(std::string name) {
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (name.empty() || name.front() == '/' || (name.size() > 1 && name[1] == ':')) {
        return std::nullopt;
    }
    std::string path;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        // Refused even where the path would stay inside, as in "a/../b": parts are not resolved
        // against each other.
        if (part == "..") {
            return std::nullopt;
        }
        path += (path.empty() ? "" : "/") + part;
    }
    // A name such as "./" has no part left and is refused as well.
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

}  // namespace updatedeck
