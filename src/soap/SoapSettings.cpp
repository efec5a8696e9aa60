/*
 * Gathers what SOAP calls need from the application settings. The total time comes from the text
 * request limit, both PEM paths are built by joining appDir and a name with a slash, and
 * timeoutSeconds keeps its default of 60.
 */
#include "SoapSettings.h"

namespace updatedeck {

SoapSettings MakeSoapSettings(const AppSettings& settings, const std::string& appDir) {
    SoapSettings soap;
    soap.namespaceUri = settings.soap.namespaceUri;
    soap.productHost = settings.soap.productHost;
    soap.accountHost = settings.soap.accountHost;
    soap.keyPassword = settings.soap.keyPassword;
    soap.maxMessageBytes = settings.network.maxSoapMessageBytes;
    soap.lowSpeedBytesPerSecond = settings.network.lowSpeedBytesPerSecond;
    soap.lowSpeedSeconds = settings.network.lowSpeedSeconds;
    soap.totalSeconds = settings.network.textRequestSeconds;
    soap.certificateFile = appDir + "/client.pem";
    soap.caFile = appDir + "/cacerts.pem";
    return soap;
}

}  // namespace updatedeck
