#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/MessageSink.h"

namespace updatedeck {

// Messages as modal message boxes with an OK button, owned by the given window: a warning icon
// for the problems the program reports, an information icon for its successes.
class QtMessageSink : public MessageSink {
  public:
    explicit QtMessageSink(QWidget* owner = nullptr) : owner_(owner) {}
    void ShowMessage(const std::string& text, const std::string& title) override;
    void ShowInformation(const std::string& text, const std::string& title) override;
    // With an offer set, a second button labelled `label` beside OK; pressing it closes the box
    // and calls `open` (the system check).
    void ShowConnectionFailure(const std::string& text, const std::string& title) override;
    bool AskYesNo(const std::string& text, const std::string& title) override;
    bool ShowInformationWithChoice(const std::string& text, const std::string& title,
                                   const std::string& choice) override;
    bool ShowMessageWithChoice(const std::string& text, const std::string& title,
                               const std::string& choice) override;
    void OfferSystemCheck(QString label, std::function<void()> open);

  private:
    bool ShowWithChoice(int icon, const std::string& text, const std::string& title,
                        const std::string& choice, const char* choiceName);
    void Show(int icon, const std::string& text, const std::string& title, bool offer = false);

    QPointer<QWidget> owner_;
    QString offerLabel_;
    std::function<void()> openOffer_;
};

}  // namespace updatedeck
