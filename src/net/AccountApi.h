#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "HttpTransport.h"
#include "UrlTable.h"
#include "app/MessageSink.h"
#include "app/SessionState.h"

namespace updatedeck {

// The account web API: sign-in and account creation as form posts answering JSON. On success
// both replace the session's user name, user id and token; a failure leaves them as they were.
class AccountApi {
  public:
    using LocalTime = std::function<std::tm()>;

    AccountApi(HttpTransport& transport, const UrlTable& urls, SessionState& session,
               MessageSink& messages, LocalTime localTime = CurrentLocalTime);

    // "0" signed in; "383" the service refused the name or password (codes 100001, 100011);
    // "error" the login URL cannot be used (as when the URL table is empty); kPasswordNeedsTls
    // when the URL is not https (nothing was sent; the caller tells the user); empty text for
    // anything else.
    std::string AccountLogin();

    // True when the account was made (`resultText` "0"). A taken name gives false with
    // `resultText` "383"; a URL that is not https gives false with `resultText`
    // kPasswordNeedsTls, nothing sent and nothing shown. Other refusals and transport failures
    // are shown to the user under `messageTitle`; `resultText` then keeps what the caller gave
    // it.
    bool AccountCreate(const std::string& loginName, const std::string& password,
                       const std::string& email, std::string& resultText,
                       const std::string& messageTitle);

    // Lets the password go to plain http URLs too: for test set-ups only ([Network]
    // AllowPlainHttp). Off unless called.
    void AllowPlainHttp(bool allowed) { allowPlainHttp_ = allowed; }

    static std::tm CurrentLocalTime();

  private:
    void StoreAccount(const std::string& userName, const std::string& userId,
                      const std::string& token);

    HttpTransport& transport_;
    const UrlTable& urls_;
    SessionState& session_;
    MessageSink& messages_;
    LocalTime localTime_;
    bool allowPlainHttp_ = false;
};

// The "time" field of the account requests: year, month, day and hour, "%Y%m%d%H".
std::string HourStamp(const std::tm& time);

inline constexpr const char* kAppId = "2520";
// The result of either operation when its URL would carry the password in clear.
inline constexpr const char* kPasswordNeedsTls = "tls";

}  // namespace updatedeck
