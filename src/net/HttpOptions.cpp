#include "HttpOptions.h"

#include "app/AppContext.h"
#include "app/ProgramFiles.h"

namespace updatedeck {

HttpOptions HttpOptionsFor(const AppContext& context) {
    HttpOptions options;
    const AppSettings::Network& network = context.settings.network;
    options.lowSpeedBytesPerSecond = network.lowSpeedBytesPerSecond;
    options.lowSpeedSeconds = network.lowSpeedSeconds;
    options.textRequestSeconds = network.textRequestSeconds;
    options.maxTextReplyBytes = network.maxTextReplyBytes;
    options.caFile = CaFilePath(context.session.appDir, network.caFile);
    return options;
}

}  // namespace updatedeck
