#include "HttpOptions.h"

#include "app/AppContext.h"

namespace updatedeck {

HttpOptions HttpOptionsFor(const AppContext& context) {
    HttpOptions options;
    const AppSettings::Network& network = context.settings.network;
    options.lowSpeedBytesPerSecond = network.lowSpeedBytesPerSecond;
    options.lowSpeedSeconds = network.lowSpeedSeconds;
    options.textRequestSeconds = network.textRequestSeconds;
    options.maxTextReplyBytes = network.maxTextReplyBytes;
    const std::string& caFile = context.settings.network.caFile;
    if (!caFile.empty() && caFile.front() != '/') {
        options.caFile = context.session.appDir + "/" + caFile;
    } else {
        options.caFile = caFile;
    }
    return options;
}

}  // namespace updatedeck
