/*
 * Small helpers for request handlers: one fills a response with JSON, the other reads a form
 * field.
 */
#include "SimState.h"

namespace updatedeck::sim {

void AnswerJson(httplib::Response& response, const std::string& json) {
    response.status = 200;
    response.set_content(json, "application/json; charset=utf-8");
}

// A multipart part wins over a plain parameter of the same name.
std::string FormValue(const httplib::Request& request, const std::string& name) {
    if (request.has_file(name)) {
        return request.get_file_value(name).content;
    }
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

}  // namespace updatedeck::sim
