#include "ModbusCellEditors.h"

#include <QKeyEvent>

#include "ModebusCommamdTableView.h"

#include <foundation/widgets/IpAddressEdit.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QSignalBlocker>
#include <QValidator>

IpCellEntry::IpCellEntry(QLineEdit *holder, QAbstractItemView *view) : QObject(holder), m_holder(holder), m_view(view)
{
    holder->installEventFilter(this);
    // The cell, sized to its editor, is wide enough for the entry to show 255.255.255.255 whole: four parts of
    // three digits with a line edit's margins, three dots of 15 pixels and the frame.
    const int partWidth = holder->fontMetrics().horizontalAdvance(QStringLiteral("255")) + 8;
    holder->setMinimumWidth(4 * partWidth + 3 * 15 + 2);
}

// Made when the cell is first edited: a table of many rows opens without an entry of four parts in each.
IpAddressEdit *IpCellEntry::madeEntry()
{
    if (m_entry)
        return m_entry;
    m_entry = new IpAddressEdit(m_holder);
    m_entry->setObjectName(QStringLiteral("ipCellEntry"));
    m_entry->setBorderRadius(0);
    for (QLineEdit *part : m_entry->findChildren<QLineEdit *>())
        part->installEventFilter(this);
    connect(m_entry, &IpAddressEdit::editingFinished, this, &IpCellEntry::take);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { closeUnlessFocused(now); });
    return m_entry;
}

bool IpCellEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_holder && event->type() == QEvent::FocusIn) {
        open();
    } else if (watched == m_holder && event->type() == QEvent::Resize && m_entry) {
        m_entry->setGeometry(m_holder->rect());
    } else if (watched != m_holder && event->type() == QEvent::KeyPress) {
        // As a cell's own editor does: the table takes the focus, ending the entry, and moves on from the cell.
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_view->setFocus(key->key() == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            QKeyEvent move(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_view, &move);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void IpCellEntry::open()
{
    if (!m_holder->isVisible())
        return;
    madeEntry();
    m_entry->clear();
    m_entry->setIP(m_holder->text());
    m_entry->setGeometry(m_holder->rect());
    m_entry->show();
    m_entry->raise();
    m_entry->focusFirstField();
    if (auto *first = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        first->selectAll();
}

// An emptied entry empties the cell, as an emptied line edit did: the row is then told as not valid.
void IpCellEntry::take()
{
    const QString address = m_entry->isComplete() ? m_entry->getIP() : QString();
    if (address == m_holder->text())
        return;
    m_holder->setText(address);
    emit m_holder->editingFinished();
}

// A part's own menu keeps the entry open; the focus leaving the window leaves it shown until it comes back.
void IpCellEntry::closeUnlessFocused(QWidget *now)
{
    if (!m_entry->isVisible() || !now || QApplication::activePopupWidget())
        return;
    if (now != m_holder && !m_entry->isAncestorOf(now))
        m_entry->hide();
}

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
