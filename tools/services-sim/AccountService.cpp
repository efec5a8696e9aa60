/*
 * Answers the login and registration form posts with JSON built from the simulator's shared
 * account store. Each handler first fetches the fault set for its operation and lets ApplyFault
 * act on it; only then is the request evaluated, and Answer sends either that result or a forced
 * code. Refusals and successes share the `code` and `msg` fields, with 0 meaning success.
 */
#include "AccountService.h"

#include <json/json.h>

#include "ServicePaths.h"
#include "TakenNames.h"

namespace updatedeck::sim {
namespace {

constexpr long long kUnknownName = 100011;
constexpr long long kWrongPassword = 100001;
constexpr long long kNameTaken = 1024;
constexpr long long kBadRequest = 1001;

std::string Write(const Json::Value& value) {
    return Json::writeString(Json::StreamWriterBuilder(), value);
}

std::string Refusal(long long code, const std::string& message) {
    Json::Value answer(Json::objectValue);
    // The cast picks one Json::Value constructor; a plain long long can be ambiguous where Int64
    // is a different integer type.
    answer["code"] = static_cast<Json::Int64>(code);
    answer["msg"] = message;
    answer["debug_msg"] = message;
    return Write(answer);
}

std::string LoginAnswer(SimState& state, const httplib::Request& request) {
    if (FormValue(request, "app_id") != "2520") {
        return Refusal(kBadRequest, "unknown app_id");
    }
    // Login fills this in; it is read only after the Ok result, as the other results return from
    // within the switch.
    SimAccount account;
    switch (state.accounts.Login(FormValue(request, "login_key"), FormValue(request, "password"),
                                 account)) {
        case SimAccounts::LoginResult::UnknownName:
            return Refusal(kUnknownName, "no such account");
        case SimAccounts::LoginResult::WrongPassword:
            return Refusal(kWrongPassword, "wrong password");
        case SimAccounts::LoginResult::Ok:
            break;
    }
    Json::Value answer(Json::objectValue);
    answer["code"] = 0;
    answer["msg"] = "success";
    answer["data"]["user"]["user_name"] = account.name;
    answer["data"]["user"]["user_id"] = account.userId;
    answer["data"]["token"] = account.token;
    return Write(answer);
}

std::string CreateAnswer(SimState& state, const httplib::Request& request) {
    const std::string name = FormValue(request, "login_name");
    const std::string password = FormValue(request, "password");
    const std::string email = FormValue(request, "email");
    if (FormValue(request, "app_id") != "2520") {
        return Refusal(kBadRequest, "unknown app_id");
    }
    // The address is only tested for an "@", and it is not handed to Create.
    if (name.empty() || password.empty() || email.find('@') == std::string::npos) {
        return Refusal(kBadRequest, "A login name, a password and an e-mail address are needed.");
    }
    SimAccount account;
    // The configured names are tested first, so for one of them Create is not called and no
    // account comes into being.
    if (IsTakenName(state.options, name) ||
        state.accounts.Create(name, password, account) == SimAccounts::CreateResult::NameTaken) {
        return Refusal(kNameTaken, "The login name is already taken.");
    }
    Json::Value answer(Json::objectValue);
    answer["code"] = 0;
    answer["msg"] = "success";
    answer["data"]["uname"] = account.name;
    answer["data"]["user_id"] = account.userId;
    answer["data"]["token"] = account.token;
    return Write(answer);
}

// A forced code replaces the normal answer, with a debug message as the service would give.
void Answer(httplib::Response& response, const Fault& fault, const std::string& normal) {
    // `normal` is ignored when a code is forced, which is why the handlers may pass an empty text
    // then.
    if (fault.code) {
        AnswerJson(response, Refusal(*fault.code, "forced failure " + std::to_string(*fault.code)));
    } else {
        AnswerJson(response, normal);
    }
}

}  // namespace

void MountAccountService(httplib::Server& server, SimState& state) {
    server.Post(kLoginPath, [&state](const httplib::Request& request, httplib::Response& response) {
        const Fault fault = state.faults.For("login");
        // A true result means the fault has dealt with the response, so nothing more is written to
        // it.
        if (!ApplyFault(fault, response)) {
            Answer(response, fault, fault.code ? "" : LoginAnswer(state, request));
        }
    });
    server.Post(kRegisterPath,
                [&state](const httplib::Request& request, httplib::Response& response) {
                    const Fault fault = state.faults.For("register");
                    if (!ApplyFault(fault, response)) {
                        // With a forced code CreateAnswer is not run at all, so a simulated
                        // failure leaves no account behind and the same name can be registered
                        // afterwards.
                        Answer(response, fault, fault.code ? "" : CreateAnswer(state, request));
                    }
                });
}

}  // namespace updatedeck::sim
