/*
 * Puts menus and in-place editors on the call box and carries what was typed back to the document.
 * A double click goes through editAt, which opens a pin or a name editor inside a proxy item; the
 * editor's focusLost signal reaches the matching FocusOut slot, which closes the proxy and applies
 * the text. Opening an editor takes the program editor's event filter off the scene, so each slot
 * has to call restoreSceneFilter before it applies or drops the text.
 */
#include "UserFunc_Element.h"

#include "LDEditbaseForm.h"
#include "LDScene.h"
#include <ladder/doc/undo/LadderCommands.h>
#include "UserFunc_NameEdit.h"
#include "UserFunc_VarEdit.h"
#include "ldeditsForm.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/ConstantSyntax.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

namespace {

// The free functions and the menu code share this one translation context. Entries are recognised
// by their translated text, so pinMenuEntries has to yield the same words.
QString trText(const char *text)
{
    return QCoreApplication::translate("UserFunc_Element", text);
}

QString attributeWord(int attribute)
{
    switch (attribute) {
    case 0:
        return QStringLiteral("IN");
    case 1:
        return QStringLiteral("OUT");
    case 2:
        return QStringLiteral("IN_OUT");
    case 7:
        return QStringLiteral("RETURN");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

} // namespace

// The rectangles are keyed by raw pointers, so a key is compared with the cell's present pins and
// not dereferenced. A key that matches none of them gives null.
PortPtr UserFunc_Element::pinAtName(const QPointF &cellPos) const
{
    for (const auto &entry : pinNameRects) {
        if (entry.second.contains(cellPos)) {
            for (const PortPtr &pin : cell()->allPortItems()) {
                if (pin.get() == entry.first)
                    return pin;
            }
        }
    }
    return nullptr;
}


// False means the press was not used, also when the menu was dismissed, and mousePressEvent then
// hands it to the base class. A monitored box shows no menu.
bool UserFunc_Element::pinContextMenu(QGraphicsSceneMouseEvent *event)
{
    if (!event || cell()->monitored)
        return false;
    const PortPtr pin = pinAtName(mapFromScene(event->scenePos()));
    if (!pin)
        return false;
    QMenu menu;
    menu.setObjectName(QStringLiteral("blackmenu"));
    QStyle *style = QApplication::style();
    const QStringList entries = pinMenuEntries(pin);
    for (const QString &entry : entries) {
        QIcon icon;
        if (entry == trText("Delete"))
            icon = style->standardIcon(QStyle::SP_TrashIcon);
        else if (entry == trText("Insert back"))
            icon = style->standardIcon(QStyle::SP_FileDialogNewFolder);
        else if (entry == trText("Properties"))
            icon = style->standardIcon(QStyle::SP_FileDialogDetailedView);
        menu.addAction(icon, entry);
    }
    QAction *chosen = menu.exec(event->screenPos());
    if (!chosen)
        return false;
    if (chosen->text() == trText("Properties"))
        showPinProperties(pin);
    // Runs for Properties too, after its message box has closed.
    triggerPinMenu(pin, chosen->text());
    event->accept();
    return true;
}

void UserFunc_Element::showPinProperties(const PortPtr &pin)
{
    QStringList types;
    for (const PLC_DataType &t : pin->types)
        types << t.toText();
    // One arg call fills all four places at once, so a pin name that itself contains %2 is shown
    // as it is and not replaced by the attribute.
    ModernMessageBox::information(nullptr, trText("Properties"),
                                  trText("Name: %1\nAttribute: %2\nData Types: %3\nbinding Var Name: %4")
                                      .arg(pin->name, attributeWord(pin->varattribute),
                                           types.isEmpty() ? trText("N/A") : types.join(QStringLiteral(", ")),
                                           pin->Refvar.isEmpty() ? trText("N/A") : pin->Refvar),
                                  QMessageBox::Ok);
}

bool UserFunc_Element::pinDoubleClick(QGraphicsSceneMouseEvent *event)
{
    return event && editAt(mapFromScene(event->scenePos()));
}

bool UserFunc_Element::editAt(const QPointF &cellPos)
{
    // Operands are tried before the instance name, so an operand wins where the two areas overlap.
    if (const PortPtr pin = pinAtOperand(cellPos)) {
        openPinEditor(operandRectOf(pin), pin);
        return true;
    }
    if (!instanceNameRect.contains(cellPos))
        return false;
    const QString text = cell()->userFunInfo->instname.isEmpty() ? QStringLiteral("   ") : cell()->userFunInfo->instname;
    auto *network = dynamic_cast<LDScene *>(scene());
    if (network && network->programEditor())
        network->removeEventFilter(network->programEditor());
    auto *editor = new UserFunc_NameEdit(text);
    nameEditorProxy = new QGraphicsProxyWidget(this);
    // The proxy takes ownership of the editor; deleting the proxy later deletes the editor with
    // it.
    nameEditorProxy->setWidget(editor);
    nameEditorProxy->setPos(instanceNameRect.topLeft());
    editor->setFocus(Qt::OtherFocusReason);
    connect(editor, &UserFunc_NameEdit::focusLost, this, &UserFunc_Element::onNameEditFocusOut,
            Qt::UniqueConnection);
    editor->adjustSize();
    return true;
}

void UserFunc_Element::openPinEditor(const QRectF &rect, const PortPtr &pin)
{
    // One pin editor at a time: one left behind would go on taking the window's keys.
    if (UserFunc_VarEdit *previous = pinEditor()) {
        // onLineEditFocusOut asks pinEditor() for the editor and not the sender. A late focusLost
        // from the old editor would therefore close the new one if it stayed connected. The old
        // editor's text is dropped here.
        disconnect(previous, &UserFunc_VarEdit::focusLost, this, &UserFunc_Element::onLineEditFocusOut);
        pinEditorProxy->deleteLater();
        pinEditorProxy = nullptr;
    }
    auto *network = dynamic_cast<LDScene *>(scene());
    LDEditbaseForm *form = network ? network->networkForm() : nullptr;
    // The pin must not be null, as the editor reads its types at once. A null form is allowed and
    // gives an editor without a completion list.
    auto *editor = new UserFunc_VarEdit(form, pin);
    if (network && network->programEditor())
        network->removeEventFilter(network->programEditor());
    pinEditorProxy = new QGraphicsProxyWidget(this);
    pinEditorProxy->setWidget(editor);
    pinEditorProxy->setPos(rect.topLeft());
    // The focus goes to the inner line edit and not to the wrapper, because the editor watches
    // that line edit for the loss of focus.
    editor->lineEdit()->setFocus(Qt::OtherFocusReason);
    connect(editor, &UserFunc_VarEdit::focusLost, this, &UserFunc_Element::onLineEditFocusOut,
            Qt::UniqueConnection);
    editor->adjustSize();
}

UserFunc_VarEdit *UserFunc_Element::pinEditor() const
{
    return pinEditorProxy ? qobject_cast<UserFunc_VarEdit *>(pinEditorProxy->widget()) : nullptr;
}

UserFunc_NameEdit *UserFunc_Element::nameEditor() const
{
    return nameEditorProxy ? qobject_cast<UserFunc_NameEdit *>(nameEditorProxy->widget()) : nullptr;
}

void UserFunc_Element::restoreSceneFilter()
{
    auto *network = dynamic_cast<LDScene *>(scene());
    // Installing a filter that is already there adds no second one, so a repeated call does no
    // harm.
    if (network && network->programEditor())
        network->installEventFilter(network->programEditor());
}

// Return, Escape, the variable picker and a plain loss of focus all end here. The first signal
// clears the proxy, so a second one finds no editor and returns.
void UserFunc_Element::onLineEditFocusOut()
{
    UserFunc_VarEdit *editor = pinEditor();
    if (!editor)
        return;
    const PortPtr pin = editor->pin();
    const bool cancelled = editor->isCancelled();
    const bool committed = editor->isCommitted();
    QString text = editor->lineEdit()->text().trimmed();
    // Text that isSymbolName accepts keeps its case. Other text is upper-cased: if it refuses
    // 16#ff, the pin gets 16#FF.
    if (!isSymbolName(text))
        text = text.toUpper();
    // A cleared operand is passed on as the unset mark and not as an empty string. The backslash
    // keeps the last three characters from being read as a trigraph.
    if (text.isEmpty())
        text = QStringLiteral("<??\?>");
    disconnect(editor, &UserFunc_VarEdit::focusLost, this, &UserFunc_Element::onLineEditFocusOut);
    // The editor may still be inside the signal that led here, so its deletion waits for the event
    // loop. The member is cleared before the commit because the commit can open the next pin's
    // editor and store a new proxy in it.
    pinEditorProxy->deleteLater();
    pinEditorProxy = nullptr;
    restoreSceneFilter();
    if (!pin || cancelled)
        return;
    // Return and the picker set committed, which moves on to the next pin; a mere loss of focus
    // applies the text and stays.
    commitPinText(pin, text, nullptr, committed);
}

void UserFunc_Element::onNameEditFocusOut()
{
    UserFunc_NameEdit *editor = nameEditor();
    if (!editor)
        return;
    const QString text = editor->text();
    disconnect(editor, &UserFunc_NameEdit::focusLost, this, &UserFunc_Element::onNameEditFocusOut);
    nameEditorProxy->deleteLater();
    nameEditorProxy = nullptr;
    restoreSceneFilter();
    // An unchanged name leaves no step on the undo stack.
    if (text == cell()->userFunInfo->instname)
        return;
    auto *network = dynamic_cast<LDScene *>(scene());
    if (!network)
        return;
    Element *copy = nullptr;
    cell()->clone(&copy);
    // The cast relies on the clone of a call box being a call box again. The edits go to the
    // clone; the cell on display is not altered here.
    auto *edited = static_cast<CallBoxCell *>(copy);
    // The clone shares the call record; the new name needs a record of its own.
    edited->userFunInfo = std::make_shared<::userFunInfo>(*cell()->userFunInfo);
    edited->userFunInfo->instname = text;
    network->pushCommand(new modfiyitem(cell(), edited, network->cells()));
}
