#include "RowsDownload.h"

#include "ChosenRowsList.h"

namespace updatedeck {

RowsDownloadOutcome DownloadRows(AppContext& context, RowsDownloadStart start,
                                 const RowVersions* onlyRows) {
    RowsDownloadOutcome outcome;
    const RunRequest& request = start.request;
    outcome.deviceRun = request.mode == RunMode::Device;
    const RunReadiness readiness =
        RunPreparation(context.session, start.catalogue.texts(), std::move(start.steps))
            .Prepare(request);
    if (!readiness.ready()) {
        outcome.refused = readiness.refused;
        return outcome;
    }
    if (outcome.deviceRun) {
        context.session.deviceConnected = true;
    }
    std::optional<ChosenRowsList> chosen;
    if (onlyRows) {
        chosen.emplace(start.frontEnd.list, *onlyRows);
    }
    RunFrontEnd frontEnd = std::move(start.frontEnd);
    DownloadRunList& list = chosen ? static_cast<DownloadRunList&>(*chosen) : frontEnd.list;
    RunFrontEnd lent{.list = list,
                     .ui = frontEnd.ui,
                     .messages = frontEnd.messages,
                     .scanner = std::move(frontEnd.scanner),
                     .transport = frontEnd.transport,
                     .pause = std::move(frontEnd.pause)};
    const RunChoice choice{request.mode, request.serialText, readiness.variant};
    DownloadRunAssembly run(context, start.catalogue, choice, std::move(lent));
    outcome.run = run.Run();
    return outcome;
}

}  // namespace updatedeck
