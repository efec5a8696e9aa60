#include "HttpOptions.h"

#include <filesystem>

#include "ClientKey.h"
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
    // The certificate lets these requests share connections with the service calls, which
    // need it; the services here do not. A key that does not open with the pass phrase would
    // make them fail as well, so they go without it then and only the service calls report it.
    const std::string clientPem = context.session.appDir + "/client.pem";
    if (std::filesystem::exists(clientPem) &&
        ClientKeyOpens(clientPem, context.settings.soap.keyPassword)) {
        options.clientCertificate = clientPem;
        options.keyPassword = context.settings.soap.keyPassword;
    }
    return options;
}

}  // namespace updatedeck
