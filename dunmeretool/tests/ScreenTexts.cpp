/*
 * Turns widgets, table rows and tree rows into plain strings that tests compare whole. The row
 * functions go through the columns in order and pass cell widgets to shownText, so an editor in a
 * cell reads the same as one standing alone. A column with nothing in it still gives an empty
 * string, which keeps list positions equal to column numbers.
 */
#include "ScreenTexts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>

QString shownText(const QWidget *widget)
{
    // The check box is tried before the general button, because it is one too and would lose its
    // mark there. A plain container gives the text of the child found first, with that child's own
    // "~". Null gives an empty string.
    QString text;
    if (const auto *check = qobject_cast<const QCheckBox *>(widget))
        text = (check->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]")) + check->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        text = combo->currentText();
    else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        text = spin->text();
    else if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        text = line->text();
    else if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (widget)
        if (const QWidget *inner = widget->findChild<QWidget *>())
            return shownText(inner);
    return widget && !widget->isEnabled() ? QLatin1Char('~') + text : text;
}

QStringList tableHeads(const QTableWidget *table)
{
    QStringList heads;
    for (int column = 0; column < table->columnCount(); ++column)
        heads.append(table->horizontalHeaderItem(column) ? table->horizontalHeaderItem(column)->text() : QString());
    return heads;
}

QStringList tableRow(const QTableWidget *table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (const QWidget *widget = table->cellWidget(row, column))
            cells.append(shownText(widget));
        else
            cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
    }
    return cells;
}

// The item must already be in a tree, since the column count and the cell widgets come from there.
// A check mark is written only where the item holds a check state, so plain cells stay unmarked.
QStringList treeRow(const QTreeWidgetItem *item)
{
    QStringList cells;
    for (int column = 0; column < item->treeWidget()->columnCount(); ++column) {
        if (const QWidget *widget = item->treeWidget()->itemWidget(const_cast<QTreeWidgetItem *>(item), column))
            cells.append(shownText(widget));
        else if (item->data(column, Qt::CheckStateRole).isValid())
            cells.append((item->checkState(column) == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]"))
                         + item->text(column));
        else
            cells.append(item->text(column));
    }
    return cells;
}
