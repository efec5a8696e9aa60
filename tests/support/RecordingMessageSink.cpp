/*
 * Stores shown messages in a list under a mutex and answers questions from preset fields instead
 * of a user. Every kind of box goes through ShowMessage, so messages_ holds them all in one
 * sequence. The readers that build lists work on the copy messages() returns, so they hold no lock
 * while looping and see one consistent snapshot.
 */
#include "RecordingMessageSink.h"

namespace updatedeck::testing {

void RecordingMessageSink::ShowMessage(const std::string& text, const std::string& title) {
    // The arguments come text first, while Message holds the title first.
    std::lock_guard lock(mutex_);
    messages_.push_back({title, text});
}

bool RecordingMessageSink::ShowInformationWithChoice(const std::string& text,
                                                     const std::string& title,
                                                     const std::string& choice) {
    // Must come before the lock below: ShowMessage takes the same mutex, which is not recursive,
    // so calling it with the lock held would deadlock.
    ShowMessage(text, title);
    std::lock_guard lock(mutex_);
    choicesOffered.push_back(choice);
    return takeChoice;
}

bool RecordingMessageSink::ShowMessageWithChoice(const std::string& text, const std::string& title,
                                                 const std::string& choice) {
    return ShowInformationWithChoice(text, title, choice);
}

bool RecordingMessageSink::AskYesNo(const std::string& text, const std::string& title) {
    ShowMessage(text, title);
    return answerYes;
}

std::vector<RecordingMessageSink::Message> RecordingMessageSink::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> RecordingMessageSink::texts() const {
    std::vector<std::string> texts;
    for (const Message& message : messages()) {
        texts.push_back(message.text);
    }
    return texts;
}

std::vector<std::string> RecordingMessageSink::titles() const {
    std::vector<std::string> titles;
    for (const Message& message : messages()) {
        titles.push_back(message.title);
    }
    return titles;
}

std::vector<std::string> RecordingMessageSink::lines(std::string_view separator) const {
    std::vector<std::string> lines;
    for (const Message& message : messages()) {
        lines.push_back(message.title + std::string(separator) + message.text);
    }
    return lines;
}

std::size_t RecordingMessageSink::count() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

void RecordingMessageSink::clear() {
    std::lock_guard lock(mutex_);
    // Only the messages go; choicesOffered and the preset answers keep their values.
    messages_.clear();
}

}  // namespace updatedeck::testing
