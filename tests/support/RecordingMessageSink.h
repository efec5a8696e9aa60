#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/MessageSink.h"

namespace updatedeck::testing {

// The message boxes a test would have seen, in the order they were shown. Safe to show from
// several threads at once: windows and runs show messages from their workers.
class RecordingMessageSink : public MessageSink {
  public:
    struct Message {
        std::string title;
        std::string text;
    };

    void ShowMessage(const std::string& text, const std::string& title) override;
    // Records the question as a message and answers with `answerYes`.
    bool AskYesNo(const std::string& text, const std::string& title) override;

    // Records the message, and the extra button's label in `choicesOffered`; answers with
    // `takeChoice`.
    bool ShowInformationWithChoice(const std::string& text, const std::string& title,
                                   const std::string& choice) override;
    bool ShowMessageWithChoice(const std::string& text, const std::string& title,
                               const std::string& choice) override;

    bool answerYes = false;
    bool takeChoice = false;
    std::vector<std::string> choicesOffered;

    std::vector<Message> messages() const;
    std::vector<std::string> texts() const;
    std::vector<std::string> titles() const;
    // Each message as title, separator, text: "Hint: Card full" with the default.
    std::vector<std::string> lines(std::string_view separator = ": ") const;
    std::size_t count() const;
    bool empty() const { return count() == 0; }
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

}  // namespace updatedeck::testing
