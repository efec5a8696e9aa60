#pragma once

#include <string>

namespace updatedeck {

// Where a message for the user goes: a message box in the desktop program, standard error in
// the command-line program, a list in tests. Logic never talks to a widget directly.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // A message with an OK button; returns when the user has seen it.
    virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
    // A message that reports a success, not a problem: shown as any other message where the
    // sink does not tell the two apart.
    virtual void ShowInformation(const std::string& text, const std::string& title) {
        ShowMessage(text, title);
    }
    // A success with one more button beside OK, labelled `choice`; true when the user pressed
    // it. A sink without buttons shows the message and answers false.
    virtual bool ShowInformationWithChoice(const std::string& text, const std::string& title,
                                           const std::string& choice) {
        (void)choice;
        ShowInformation(text, title);
        return false;
    }
    // A problem with one more button beside OK, labelled `choice` (what would mend it); true when
    // the user pressed it. A sink without buttons shows the message and answers false.
    virtual bool ShowMessageWithChoice(const std::string& text, const std::string& title,
                                       const std::string& choice) {
        (void)choice;
        ShowMessage(text, title);
        return false;
    }
    // A message that a service could not be reached (no connection, no name, no answer in
    // time): the desktop's box offers the system check beside OK.
    virtual void ShowConnectionFailure(const std::string& text, const std::string& title) {
        ShowMessage(text, title);
    }
    // A question with Yes and No, No the default; true for Yes. A sink that cannot ask answers
    // No: nothing the question guards happens without the user's word.
    virtual bool AskYesNo(const std::string& text, const std::string& title) {
        ShowMessage(text, title);
        return false;
    }
};

}  // namespace updatedeck
