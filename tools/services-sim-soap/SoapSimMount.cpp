/*
 * Registers one POST handler per path that hands the request body to the service and copies
 * status, body and content type of its reply into the HTTP response.
 */
#include "SoapSimMount.h"

#include <httplib.h>

namespace updatedeck::sim {

std::vector<std::string> DefaultSoapPaths() {
    return {"/services/productService",
            "/services/sysProductService",
            "/services/sysUserService",
            "/services/z593SlateDiagSoftService",
            "/services/z593SlatePublicSoftService",
            "/services/queryLatestDiagSofts",
            "/services/z593SlateDiagSoftHistoryService"};
}

void MountSoapServices(httplib::Server& server, SoapSimService& service,
                       const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // The path is not captured: the operation is read from the body, so the same request gets
        // the same answer at every path.
        server.Post(path, [&service](const httplib::Request& request, httplib::Response& response) {
            SoapSimReply reply = service.Handle(request.body);
            response.status = reply.status;
            response.set_content(reply.body, reply.contentType.c_str());
        });
    }
}

}  // namespace updatedeck::sim
