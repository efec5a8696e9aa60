#pragma once

#include <QLabel>
#include <QString>

namespace updatedeck {

// A one-line label that never cuts its words off at its edge: a line longer than the label
// loses its middle to "…", so that both its start (the pass, the language) and its end (the
// time left) stay readable; the whole line is its tool tip. It follows the label's width.
class ElidingLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidingLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    void setFullText(const QString& text);
    const QString& fullText() const { return fullText_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowFitting();

    QString fullText_;
};

}  // namespace updatedeck
