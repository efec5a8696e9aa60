#pragma once

#include <QStringList>
#include <QTableWidget>
#include <map>
#include <set>

namespace updatedeck {

class CInPlaceCombo;
class CInPlaceEdit;

// A report list whose cells are changed in place: choice columns through a drop-down of choices
// that the owner supplies each time a cell opens, read-only columns not at all, every other
// column through a text box. Row 0 is never edited. The list is one stop of the window's Tab
// order: the arrow keys move between its cells, F2, Space and Alt+Down open the current one.
class CComboListCtrl : public QTableWidget {
    Q_OBJECT
  public:
    explicit CComboListCtrl(QWidget* parent = nullptr);
    ~CComboListCtrl() override;

    void AddChoiceColumn(int column);
    void AddReadOnlyColumn(int column);
    // The characters a text box takes in `column`; empty takes every character.
    void SetAllowedCharacters(int column, const QString& allowed);
    // Without label editing no cell opens an editor.
    void SetLabelEditing(bool enabled) { labelEditing_ = enabled; }

    // Cell texts, creating the cell when it has none yet.
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    // A cell whose value is only a stand-in (known elsewhere, not for what the row speaks of)
    // shows greyed, with `SetStandInHint`'s text as its tooltip; false shows it as any cell.
    void MarkStandIn(int row, int column, bool standIn);
    void SetStandInHint(const QString& hint) { standInHint_ = hint; }
    // Inserts an empty row; an index beyond the end appends.
    int InsertEmptyRow(int row);

    // Opens the editor of a cell as a click on it would, without the click's selection and with
    // the drop-down part closed; true when an editor opened.
    bool OpenCell(int row, int column);
    // Opens a cell for the user: a choice shows its drop-down part at once.
    bool OpenCellAndDropDown(int row, int column);
    // True when `OpenCell` would open an editor on the cell.
    bool CanOpenCell(int row, int column) const;
    bool IsCheckBoxCell(int row, int column) const;

    // A choice column sized to its contents leaves room for the editor's arrow beside its text.
    int sizeHintForColumn(int column) const override;

    CInPlaceCombo* choiceEditor() const { return combo_; }
    CInPlaceEdit* textEditor() const { return edit_; }

  signals:
    // Asked each time a choice cell opens; the receiver fills `choices` (connect directly).
    void choicesRequested(int row, QStringList& choices);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    enum class Kind { Text, Choice, ReadOnly };
    Kind KindOf(int column) const;
    bool OpenChoiceEditor(int row, int column, const QStringList& choices, const QString& text);
    bool OpenTextEditor(int row, int column, const QString& text);
    // Brings the cell into view as the editors need it; empty when the column is too narrow.
    QRect PrepareCell(int row, int column);
    void ScrollRowIntoView(int row);
    void ScrollColumnIntoView(int column);
    void ApplyEdit(int row, int column, const QString& text);

    std::set<int> choiceColumns_;
    std::set<int> readOnlyColumns_;
    std::map<int, QString> allowedCharacters_;
    bool labelEditing_ = false;
    CInPlaceCombo* combo_ = nullptr;
    CInPlaceEdit* edit_ = nullptr;
    QString standInHint_;
};

}  // namespace updatedeck
