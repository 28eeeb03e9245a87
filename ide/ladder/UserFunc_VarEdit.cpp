/*
 * Edits one pin's operand in a line edit with a picker button and a list of matching variable
 * names. The widget does not change the pin: it sets its committed or cancelled flag, emits
 * focusLost, and the receiver reads the flags and the text. Keys, the button press and the loss of
 * focus all come through eventFilter, where an open list gets the keys first. Typing runs
 * updateCompletions over the candidates, which buildCandidates gathers once in the constructor.
 */
#include "UserFunc_VarEdit.h"

#include "allVarShowDialog.h"
#include "ldeditsForm.h"

#include "LDEditbaseForm.h"

#include <plcmodel/PLC.h>
#include <plcmodel/TypeCompatibility.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace K = PLC_TypeKind;

namespace {

// Structs and arrays pass whatever the pin's type is, also behind one level of pointer or
// reference. Other types are compared with the first of the pin's types, so a pin without types is
// offered no others.
bool qualifies(const PortPtr &pin, const PLC_DataType &type)
{
    if (type.kind() == K::Struct || type.kind() == K::Array)
        return true;
    const PLC_DataType target = type.kind() == K::Pointer || type.kind() == K::Reference ? elementTypeOf(type) : type;
    if (target.kind() == K::Struct || target.kind() == K::Array)
        return true;
    return !pin->types.empty() && checkImplicitIntegerConversion(target.kind(), pin->types.front().kind()) == 10;
}

} // namespace

UserFunc_VarEdit::UserFunc_VarEdit(LDEditbaseForm *network, const PortPtr &pin, QWidget *parent)
    : QWidget(parent), m_pin(pin), m_network(network)
{
    resize(200, 24);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    m_edit->setFixedWidth(0);
    m_button = new QPushButton(QStringLiteral("..."), this);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_button->setMinimumSize(30, 0);
    m_button->setMaximumSize(30, QWIDGETSIZE_MAX);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);

    QStringList typeNames;
    for (const PLC_DataType &t : pin->types)
        typeNames << t.toText();
    m_edit->setToolTip(typeNames.join(QLatin1Char(',')));
    m_edit->setPlaceholderText(pin->types.size() == 1 ? typeNames.first() : QString());
    // Set before textChanged is connected, so opening the editor does not pop up the list. The
    // unset mark is shown as an empty field, while m_opening keeps the operand as it was.
    m_edit->setText(pin->Refvar.contains(QLatin1String("<??\?>")) ? QString() : pin->Refvar);
    m_opening = pin->Refvar;
    connect(m_edit, &QLineEdit::textChanged, this, &UserFunc_VarEdit::adjustSize);
    m_edit->setFocus(Qt::OtherFocusReason);
    m_button->installEventFilter(this);
    m_edit->installEventFilter(this);

    // Without a PLC there are no candidates and no list, hence the tests of m_popup further down.
    if (PLC *plc = network ? network->plc() : nullptr) {
        buildCandidates(plc);
        m_popup = new QListWidget;
        m_popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        // The list must not take activation or focus, or the user could not go on typing while it
        // is open.
        m_popup->setAttribute(Qt::WA_ShowWithoutActivating);
        m_popup->setFocusPolicy(Qt::NoFocus);
        m_popup->installEventFilter(this);
        connect(m_popup, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
            // setText runs updateCompletions, which can show the list again, so hide has to come
            // after it.
            m_edit->setText(item->text());
            m_popup->hide();
            m_edit->setFocus();
        });
        connect(m_edit, &QLineEdit::textChanged, this, &UserFunc_VarEdit::updateCompletions);
    }
    adjustSize();
}

UserFunc_VarEdit::~UserFunc_VarEdit()
{
    // The list was created without a parent, so nothing else deletes it along with this widget.
    if (m_popup)
        m_popup->deleteLater();
}

void UserFunc_VarEdit::buildCandidates(PLC *plc)
{
    m_candidates.clear();
    for (const PLC_VAR_PTR &var : plc->globalVars) {
        if (var && qualifies(m_pin, var->dataType()))
            m_candidates << var->name();
    }
    // Without a network the kind falls back to 1, which keeps the branch below from using a null
    // m_network.
    const int kind = m_network ? m_network->network()->programType() : 1;
    if (kind == 3 || kind == 4) {
        for (const PLC_VAR_PTR &var : m_network->pouVariables()) {
            if (var && qualifies(m_pin, var->dataType()))
                m_candidates << var->name();
        }
    }
    for (const PLC_DataType &t : m_pin->types) {
        if (t.kind() != K::Enum)
            continue;
        for (const PLC_TypeMember &m : t.members()) {
            // Enumeration members are offered with their type in front: member Red of a type
            // written Color becomes Color#Red.
            if (m.alternative() == PLC_TypeMember::EnumValue)
                m_candidates << t.toText() + QLatin1Char('#') + m.name();
        }
    }
}

void UserFunc_VarEdit::updateCompletions()
{
    if (!m_popup)
        return;
    m_popup->clear();
    const QString typed = m_edit->text();
    for (const QString &c : m_candidates) {
        // Matches anywhere in the name and in either case, so "ot" finds Motor.
        if (c.contains(typed, Qt::CaseInsensitive))
            m_popup->addItem(c);
    }
    // An empty text is contained in every candidate and would list them all, so it is tested
    // separately.
    if (m_popup->count() == 0 || typed.isEmpty()) {
        m_popup->hide();
        return;
    }
    // The first match is preselected, so Return takes it without an arrow key.
    m_popup->setCurrentRow(0);
    m_popup->move(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    m_popup->show();
}

void UserFunc_VarEdit::adjustSize()
{
    const QFontMetrics metrics(m_edit->font());
    const QString text = m_edit->text();
    int width = 0;
    if (text.isEmpty() && !m_edit->placeholderText().isEmpty())
        width = metrics.horizontalAdvance(m_edit->placeholderText());
    else
        width = metrics.horizontalAdvance(text.size() < 3 ? QStringLiteral("???") : text);
    m_edit->setMinimumWidth(width + 15);
    m_edit->setMaximumWidth(width + 15);
    setMinimumWidth(m_button->width() + m_edit->maximumWidth());
    setMaximumWidth(m_button->width() + m_edit->maximumWidth());
}

// Needs an existing, visible list. True means the key is used up; false lets eventFilter go on
// with it, as for Escape, which closes the list there.
bool UserFunc_VarEdit::handlePopupKey(QObject *watched, QKeyEvent *key)
{
    const int row = m_popup->currentRow();
    const int last = m_popup->count() - 1;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_popup->currentItem())
            return false;
        m_edit->setText(m_popup->currentItem()->text());
        m_popup->hide();
        return true;
    case Qt::Key_Home:
        if (row > 0)
            m_popup->setCurrentRow(0);
        return true;
    case Qt::Key_End:
        if (row < last)
            m_popup->setCurrentRow(last);
        return true;
    case Qt::Key_Up:
        if (row > 0)
            m_popup->setCurrentRow(row - 1);
        return true;
    case Qt::Key_Down:
        if (row < last)
            m_popup->setCurrentRow(row + 1);
        return true;
    case Qt::Key_PageUp:
        if (row > 10)
            m_popup->setCurrentRow(row - 10);
        return true;
    case Qt::Key_PageDown:
        // Moves where ten more rows exist: with 25 entries row 14 goes to 24, while row 15 stays.
        if (row < m_popup->count() - 10)
            m_popup->setCurrentRow(row + 10);
        return true;
    case Qt::Key_Escape:
        return false;
    default:
        if (watched == m_edit)
            return false;
        m_edit->setFocus();
        // A key that arrived at the list is passed to the edit as a new event, since postEvent
        // takes ownership of what it is given. It comes back through eventFilter with the edit as
        // its target and is then typed normally.
        QCoreApplication::postEvent(m_edit, new QKeyEvent(key->type(), key->key(), key->modifiers(), key->text()));
        return true;
    }
}

bool UserFunc_VarEdit::typedForThisEdit(QObject *watched) const
{
    if (!watched->isWidgetType())
        return false;
    // Only what is typed into the edit or its list: every other widget of the window, a dialog and any other
    // window keep their own keys (an ST editor's Return is its new line, a dialog's its default button's).
    const auto *widget = static_cast<QWidget *>(watched);
    return widget == this || isAncestorOf(widget) || (m_popup && widget->window() == m_popup);
}

bool UserFunc_VarEdit::focusLeavesTheEdit(QObject *watched, QEvent *event) const
{
    if (watched != m_edit || event->type() != QEvent::FocusOut)
        return false;
    // The completion list and the window's activation (the picker, another program) leave the edit's focus
    // where it is.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return false;
    const QWidget *next = QApplication::focusWidget();
    // No focus widget at all counts as leaving. The button, a child of this widget, and the list
    // count as staying.
    return !next || (next != this && !isAncestorOf(next) && next->window() != m_popup);
}

bool UserFunc_VarEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The press is consumed, so the picker opens on the press and not on a click.
    if (event->type() == QEvent::MouseButtonPress && watched == m_button) {
        openVariablePicker();
        return true;
    }
    // Ended after the focus has moved: the end may ask the user about the pin's text.
    if (focusLeavesTheEdit(watched, event)) {
        // A queued call is dropped if this widget is destroyed first. The event itself still goes
        // on, so the line edit can finish its own handling.
        QMetaObject::invokeMethod(this, &UserFunc_VarEdit::focusLost, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !typedForThisEdit(watched))
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The list comes first: with it open, Return takes the selected entry, and the next Return
    // commits the operand.
    if (m_popup && m_popup->isVisible() && handlePopupKey(watched, key))
        return true;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Set before the signal, because the receiver reads the flag while handling it.
        m_committed = true;
        emit focusLost();
        return true;
    case Qt::Key_Escape:
        // With the list open Escape closes just the list; without it, the edit is cancelled.
        if (m_popup && m_popup->isVisible()) {
            m_popup->hide();
        } else {
            m_edit->setText(m_opening);
            m_cancelled = true;
            emit focusLost();
        }
        return true;
    default:
        return false;
    }
}

void UserFunc_VarEdit::openVariablePicker()
{
    ldeditsForm *editor = m_network ? m_network->programEditor() : nullptr;
    allVarShowDialog picker(editor ? editor->projectMag() : nullptr);
    picker.setRequiredType(m_pin->types.empty() ? QString() : m_pin->primaryType().toText());
    if (editor)
        picker.addPouVariables({{editor->hostFullPath(), editor->blockVariables()}});
    if (m_network && m_network->plc())
        picker.setHomePlc(m_network->plcName());
    int answer = 0;
    {
        // The dialog takes the focus and runs its own event loop, in which a focusLost would end
        // this edit. The block's scope ends before the signal below, which has to get through.
        const QSignalBlocker block(this);
        answer = picker.exec();
    }
    if (answer != QDialog::Accepted) {
        // A dismissed picker leaves the text as it was and editing goes on.
        m_edit->setFocus();
        return;
    }
    m_edit->setText(picker.resultText());
    // A picked variable counts as committed, just like Return.
    m_committed = true;
    emit focusLost();
}
