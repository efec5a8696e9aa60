/*
 * Signs in to an existing account or creates a new one by posting a form to the configured
 * address. Both calls first check that the address may carry a password, then parse the JSON reply
 * and map its code to a short result text. On success both store the name, id and token in the
 * shared session through StoreAccount; on failure the session keeps what it had.
 */
#include "AccountApi.h"

#include "JsonText.h"
#include "PasswordUrl.h"
#include "UrlKeys.h"
#include "app/TextCodec.h"

namespace updatedeck {
namespace {

constexpr long long kLoginRefusedCodes[] = {100001, 100011};
constexpr long long kNameTakenCode = 1024;

// Falls back to a shared static null value, so the returned reference stays valid and lookups can
// be chained, data then user, without testing each level.
const Json::Value& Member(const Json::Value& object, const char* name) {
    static const Json::Value null;
    return object.isObject() && object.isMember(name) ? object[name] : null;
}

}  // namespace

// A tm with year 124, month 2, day 5 and hour 14 gives "2024030514": strftime adds 1900 to the
// year and 1 to the month.
std::string HourStamp(const std::tm& time) {
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d%H", &time);
    return text;
}

AccountApi::AccountApi(HttpTransport& transport, const UrlTable& urls, SessionState& session,
                       MessageSink& messages, LocalTime localTime)
    : transport_(transport),
      urls_(urls),
      session_(session),
      messages_(messages),
      localTime_(std::move(localTime)) {}

std::tm AccountApi::CurrentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share a static one between
    // threads.
    localtime_r(&now, &local);
    return local;
}

// Gives "0" on success, "383" for the refused codes, "error" for a bad address and
// kPasswordNeedsTls where the address may not carry a password. Whatever else goes wrong, from a
// lost connection to an unknown code, gives an empty text and shows no message here.
std::string AccountApi::AccountLogin() {
    if (CheckPasswordUrl(urls_.Value(kUrlKeyLogin), allowPlainHttp_) == PasswordUrl::Refused) {
        return kPasswordNeedsTls;
    }
    const FormReply reply = transport_.SendFormRequest(
        QuotedFormPost(urls_.Value(kUrlKeyLogin), {{"login_key", session_.userName},
                                                   {"password", session_.loginPassword},
                                                   {"app_id", kAppId},
                                                   {"time", HourStamp(localTime_())}}));
    if (reply.outcome == FormOutcome::BadUrl) {
        return "error";
    }
    const auto answer =
        reply.outcome == FormOutcome::Ok ? ParseJsonReply(reply.text) : std::nullopt;
    if (!answer) {
        return {};
    }
    const auto code = JsonCode(*answer, "code");
    // A reply without a code equals neither 0 nor a refused code, so it ends in the empty result
    // below.
    if (code == 0) {
        const Json::Value& data = Member(*answer, "data");
        const Json::Value& user = Member(data, "user");
        StoreAccount(JsonText(user, "user_name"), JsonText(user, "user_id"),
                     JsonText(data, "token"));
        return "0";
    }
    for (long long refused : kLoginRefusedCodes) {
        if (code == refused) {
            return "383";
        }
    }
    return {};
}

// True only when the account was created. On false, resultText is set just for a refused address
// or a taken name; otherwise it keeps the caller's value, so the caller should clear it
// beforehand.
bool AccountApi::AccountCreate(const std::string& loginName, const std::string& password,
                               const std::string& email, std::string& resultText,
                               const std::string& messageTitle) {
    if (CheckPasswordUrl(urls_.Value(kUrlKeyRegUser), allowPlainHttp_) == PasswordUrl::Refused) {
        resultText = kPasswordNeedsTls;
        return false;
    }
    const FormReply reply = transport_.SendFormRequest(
        QuotedFormPost(urls_.Value(kUrlKeyRegUser), {{"password", password},
                                                     {"login_name", loginName},
                                                     {"app_id", kAppId},
                                                     {"email", email},
                                                     {"time", HourStamp(localTime_())}}));
    // A missing connection is told only if it brings an error text; without one it falls through
    // to the silent false below, as a bad address does.
    if (reply.outcome == FormOutcome::TransportError ||
        (reply.outcome == FormOutcome::NoConnection && !reply.errorText.empty())) {
        messages_.ShowMessage(reply.errorText, messageTitle);
        return false;
    }
    const auto answer =
        reply.outcome == FormOutcome::Ok ? ParseJsonReply(reply.text) : std::nullopt;
    const auto code = answer ? JsonCode(*answer, "code") : std::nullopt;
    if (!code) {
        return false;
    }
    if (*code == 0) {
        const Json::Value& data = Member(*answer, "data");
        // Here the name and id sit directly in data, the name as uname; the sign-in reply nests
        // them in data.user.
        StoreAccount(JsonText(data, "uname"), JsonText(data, "user_id"), JsonText(data, "token"));
        // Moved in from a temporary: GCC 12 takes assigning a literal here for an overlapping copy.
        resultText = std::string("0");
        return true;
    }
    if (*code == kNameTakenCode) {
        resultText = "383";
        return false;
    }
    messages_.ShowMessage(AnsiToWide(JsonText(*answer, "debug_msg")), messageTitle);
    return false;
}

void AccountApi::StoreAccount(const std::string& userName, const std::string& userId,
                              const std::string& token) {
    session_.userName = AnsiToWide(userName);
    session_.userId = AnsiToWide(userId);
    session_.token = AnsiToWide(token);
}

}  // namespace updatedeck
