#include "LoginCommand.h"

#include <cstdio>

#include "CliJson.h"
#include "CliSignIn.h"
#include "app/TerminalSafe.h"

namespace updatedeck {

int RunLoginCommand(CliRun& run) {
    const int status = CliSignIn(run, run.options.signIn);
    if (status != 0) {
        return status;
    }
    const SessionState& session = run.context.session;
    if (run.options.json) {
        Json::Value document(Json::objectValue);
        document["userName"] = session.userName;
        document["userId"] = session.userId;
        PrintJson(document);
    } else {
        std::printf("userName=%s\nuserId=%s\n", TerminalSafe(session.userName).c_str(),
                    TerminalSafe(session.userId).c_str());
    }
    return status;
}

}  // namespace updatedeck
