#pragma once

#include <QPointer>
#include <QWidget>

#include "app/MessageSink.h"

namespace updatedeck {

// Messages as modal message boxes with an OK button, owned by the given window: a warning icon
// for the problems the program reports, an information icon for its successes.
class QtMessageSink : public MessageSink {
  public:
    explicit QtMessageSink(QWidget* owner = nullptr) : owner_(owner) {}
    void ShowMessage(const std::string& text, const std::string& title) override;
    void ShowInformation(const std::string& text, const std::string& title) override;

  private:
    void Show(int icon, const std::string& text, const std::string& title);

    QPointer<QWidget> owner_;
};

}  // namespace updatedeck
