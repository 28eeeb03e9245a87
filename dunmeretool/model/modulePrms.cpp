/*
 * Moves a parameter's number between the stored value and the spin box or combo box that edits it.
 * setEditorValue and defaultValuetriggered push a number to the editor, and valueChanged reads the
 * editor back into value. A combo box is matched by text in both directions, so its entries have
 * to carry the same texts as items.
 */
#include "modulePrms.h"

#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>

modulePrms::modulePrms(QObject *parent) : QObject(parent) {}

int modulePrms::comboIndexOfValue(int v) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return -1;
    for (const ValueItem &item : items)
        if (item.value == v)
            return combo->findText(item.text);
    return -1;
}

void modulePrms::setEditorValue(int v)
{
    if (!editor)
        return;
    // Blocks the editor's change signals, so showing a value is not taken for an edit.
    const QSignalBlocker blocker(editor);
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        spin->setValue(v);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int index = comboIndexOfValue(v);
        if (index >= 0)
            combo->setCurrentIndex(index);
    }
}

void modulePrms::showContextMenu(const QPoint &)
{
    QMenu menu(editor);
    QAction *reset = menu.addAction(tr("恢复默认值"));
    connect(reset, &QAction::triggered, this, &modulePrms::defaultValuetriggered);
    menu.exec(QCursor::pos());
}

// Leaves the editor's signals on, unlike setEditorValue, so its listeners see the reset as a
// change.
void modulePrms::defaultValuetriggered(bool)
{
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        spin->setValue(defaultValue);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int index = comboIndexOfValue(defaultValue);
        if (index >= 0)
            combo->setCurrentIndex(index);
    }
}

void modulePrms::valueChanged(int)
{
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        value = spin->value();
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QString current = combo->currentText();
        for (const ValueItem &item : items)
            if (item.text == current) {
                value = item.value;
                break;
            }
    }
    // The star marks a parameter that was edited.
    if (label)
        label->setText(name + QLatin1Char('*'));
}
