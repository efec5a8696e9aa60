#pragma once

#include <QLineEdit>

namespace updatedeck {

// The text box that edits one cell of a CComboListCtrl, refusing characters its column does
// not allow.
class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
  public:
    // `list` gets the focus back when an edit ends.
    CInPlaceEdit(QWidget* parent, QWidget* list);

    // Whether a typed character is taken: an empty set allows everything.
    static bool Accepts(const QString& allowed, const QString& typed);

    void Begin(int row, int column, const QString& cellText, const QString& allowed);
    bool isEditing() const { return editing_; }
    // Ends the edit with the text shown and gives the focus back to the list.
    void Finish();

  signals:
    void editEnded(int row, int column, const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void End();

    QWidget* list_;
    int row_ = -1;
    int column_ = -1;
    bool cancelled_ = false;
    bool editing_ = false;
    QString originalText_;
    QString allowed_;
};

}  // namespace updatedeck
