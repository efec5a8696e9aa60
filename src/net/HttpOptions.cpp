#include "HttpOptions.h"

#include <filesystem>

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
    // Without the file the calls over TLS would fail to load it; plain requests need none.
    const std::string clientPem = context.session.appDir + "/client.pem";
    if (std::filesystem::exists(clientPem)) {
        options.clientCertificate = clientPem;
        options.keyPassword = context.settings.soap.keyPassword;
    }
    return options;
}

}  // namespace updatedeck
