#pragma once

#include <QComboBox>
#include <QStringList>

namespace updatedeck {

// The drop-down choice that edits one cell of a CComboListCtrl. The user picks, never types;
// the choices keep the order the owner gave.
class CInPlaceCombo : public QComboBox {
    Q_OBJECT
  public:
    // `list` gets the focus back when an edit ends.
    CInPlaceCombo(QWidget* parent, QWidget* list);

    // Rows of the drop-down part for a number of choices: short lists show every choice with room
    // to spare, long ones scroll.
    static int DropDownRows(int choiceCount);
    // The first choice that begins with the cell's text, or -1.
    static int PreselectedChoice(const QStringList& choices, const QString& cellText);

    void Begin(int row, int column, const QStringList& choices, const QString& cellText,
               int rowHeight);
    bool isEditing() const { return editing_; }
    // Ends the edit with the text shown and gives the focus back to the list.
    void Finish();
    // Picks choice `index` as a click on it would, closing the drop-down part and the edit.
    void Choose(int index);
    int row() const { return row_; }
    int column() const { return column_; }
    int dropDownHeight() const { return dropDownHeight_; }
    void hidePopup() override;

  signals:
    // The edit is over: the cell gets `text` (the old text when the edit was cancelled).
    void editEnded(int row, int column, const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Escape in the open drop-down part cancels the whole edit.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Cancel();
    void End();

    QWidget* list_;
    int row_ = -1;
    int column_ = -1;
    bool cancelled_ = false;
    bool editing_ = false;
    int editNumber_ = 0;
    QString originalText_;
    int dropDownHeight_ = 0;
};

}  // namespace updatedeck
