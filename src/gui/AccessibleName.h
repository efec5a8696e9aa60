#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

namespace updatedeck {

// The accessible name a control takes from the caption that labels it on screen: the caption
// without the colon at its end, so a screen reader says "Serial number", not "Serial number:".
QString CaptionName(const QString& caption);

// Names a control, and makes `label` (when given) its visible label, which screen readers
// announce with it.
void NameControl(QWidget* control, const QString& caption, QLabel* label = nullptr);

// Names a combo box with its drop-down list and its edit field, which a screen reader reaches
// on their own (the edit field has the focus while the user types).
void NameBox(QComboBox* box, const QString& caption, QLabel* label = nullptr);

// A line whose fixed name says what it is (the progress line) keeps its changing words as its
// accessible description.
void SetLineText(QLabel* line, const QString& text);

}  // namespace updatedeck
