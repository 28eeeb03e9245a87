#include "ModbusCellEditors.h"

#include <QKeyEvent>

#include "ModebusCommamdTableView.h"

#include <QSignalBlocker>
#include <QValidator>

void setLineEditRed(QLineEdit *edit, bool red)
{
    const QString sheet = red ? QStringLiteral("QLineEdit{color: red}") : QString();
    if (edit->styleSheet() != sheet)
        edit->setStyleSheet(sheet);
}

bool checkLineEditText(QLineEdit *edit)
{
    const QSignalBlocker blocker(edit);
    QString text = edit->text();
    if (text.isEmpty()) {
        setLineEditRed(edit, false);
        return false;
    }
    int pos = 0;
    const bool ok = !edit->validator() || edit->validator()->validate(text, pos) == QValidator::Acceptable;
    setLineEditRed(edit, !ok);
    return ok;
}

ModbusCellDelegate::ModbusCellDelegate(ModebusCommamdTableView *view, QObject *parent)
    : QItemDelegate(parent), m_view(view)
{
}

QWidget *ModbusCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return m_view->createCellEditor(parent, index);
}

void ModbusCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool ModbusCellDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // A cell commits at its own editingFinished. The base would swallow the Return of an entry its
    // validator still waits on, so the field's input rule never saw that entry end and left it standing.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(editor)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return false;
    }
    return QItemDelegate::eventFilter(editor, event);
}
