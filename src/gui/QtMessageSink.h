#pragma once

#include <QPointer>
#include <QWidget>

#include "app/MessageSink.h"

namespace updatedeck {

// Messages as modal message boxes with an OK button, owned by the given window.
class QtMessageSink : public MessageSink {
  public:
    explicit QtMessageSink(QWidget* owner = nullptr) : owner_(owner) {}
    void ShowMessage(const std::string& text, const std::string& title) override;

  private:
    QPointer<QWidget> owner_;
};

}  // namespace updatedeck
