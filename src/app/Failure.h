#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// What failed and why, as a flow hands it up: `where` names the folder, file, host or step,
// `why` is the system's or the peer's reason. Each layer on the way up may put its own place in
// front (Within), so the user reads "<step>: <folder>: <reason>".
struct Failure {
    std::string where;
    std::string why;

    bool empty() const { return where.empty() && why.empty(); }
    // "where: why", either part left out when empty.
    std::string Text() const;
};

// `inner` seen from `outer`: outer's name goes in front of inner's place.
Failure Within(std::string_view outer, Failure inner);

}  // namespace updatedeck
