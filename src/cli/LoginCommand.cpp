#include "LoginCommand.h"

#include <cstdio>

#include "CliSignIn.h"

namespace updatedeck {

int RunLoginCommand(CliRun& run) {
    CliSignInOptions options;
    if (!ParseSignInOptions(run, options)) {
        return 2;
    }
    const int status = CliSignIn(run, options);
    if (status == 0) {
        const SessionState& session = run.context.session;
        std::printf("userName=%s\nuserId=%s\n", session.userName.c_str(), session.userId.c_str());
    }
    return status;
}

}  // namespace updatedeck
