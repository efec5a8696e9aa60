#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/SessionState.h"
#include "signin/SignInUi.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck::testing {

// A person at the sign-in who answers from a script and remembers what was asked.
class RecordingSignInUi : public SignInUi {
  public:
    explicit RecordingSignInUi(SessionState& session) : session_(session) {}

    void ShowMessage(const std::string& text, const std::string& title) override {
        messages.ShowMessage(text, title);
    }
    bool AskPassword() override {
        ++prompts;
        if (passwordAnswers.empty() || !passwordAnswers.front()) {
            return false;
        }
        session_.loginPassword = *passwordAnswers.front();
        passwordAnswers.pop_front();
        return true;
    }
    bool RunAccountCreation(AccountApi& accounts) override {
        ++accountWindows;
        return accountWindow ? accountWindow(accounts) : false;
    }
    void FinishLogin() override { ++finished; }

    // nullopt: the prompt is cancelled.
    std::deque<std::optional<std::string>> passwordAnswers;
    // The account window, creating the account at the service the worker gives it.
    std::function<bool(AccountApi&)> accountWindow;
    RecordingMessageSink messages;
    int prompts = 0;
    int accountWindows = 0;
    int finished = 0;

  private:
    SessionState& session_;
};

}  // namespace updatedeck::testing
