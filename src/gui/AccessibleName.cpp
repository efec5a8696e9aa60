#include "AccessibleName.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "ElidingLabel.h"

namespace updatedeck {

QString CaptionName(const QString& caption) {
    QString name = caption.trimmed();
    // The full-width colon ends the captions of the Chinese texts.
    while (name.endsWith(u':') || name.endsWith(u'\uFF1A')) {
        name.chop(1);
        // Trimming again can expose another colon: "Card : :" ends as "Card".
        name = name.trimmed();
    }
    return name;
}

void NameControl(QWidget* control, const QString& caption, QLabel* label) {
    control->setAccessibleName(CaptionName(caption));
    if (label) {
        label->setBuddy(control);
    }
}

void NameBox(QComboBox* box, const QString& caption, QLabel* label) {
    NameControl(box, caption, label);
    // The popup list and the edit field are widgets of their own. The field exists only while the
    // box is editable, so set that before calling this.
    box->view()->setAccessibleName(box->accessibleName());
    if (QLineEdit* edit = box->lineEdit()) {
        edit->setAccessibleName(box->accessibleName());
    }
}

void SetLineText(QLabel* line, const QString& text) {
    if (auto* eliding = qobject_cast<ElidingLabel*>(line)) {
        eliding->setFullText(text);
    } else {
        line->setText(text);
    }
    // A screen reader hears the whole line, also where the label shows it shortened.
    line->setAccessibleDescription(text);
}

}  // namespace updatedeck
