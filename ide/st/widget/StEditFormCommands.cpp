// Context menus, gutter clicks, Ctrl+click navigation, copy with a line reference, drag and
// drop of program elements, call insertion and formatting.
#include "StEditForm.h"

#include "StEditSettings.h"

#include <frames/IProgramEditor.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/userfunbase.h>
#include <plcmodel/PLCFun.h>
#include <st/editor/StCodeFormatter.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>

#include <exception>

namespace {

// These names are the MIME formats looked up in drag and clipboard data. Lookup is by exact
// string, so whatever fills the data must use the same spelling; correcting a name on one side
// alone would stop the drops or pastes from being recognised.
const char kProjectTree[] = "darg_project_tree";
const char kFunctionTree[] = "darg_funtion_tree";
const char kVarTree[] = "darg_fb_var_tree";
const char kAiReference[] = "darg_ai_project_tree";
const char kAiContent[] = "Ai-stEdit";

// Both anchors make the whole string match, so a selection such as a.b, x + 1 or one that spans
// two lines is rejected, as is an empty string. Letters outside ASCII do not pass.
bool isIdentifier(const QString &word)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(word).hasMatch();
}

} // namespace

// Everything in the menu refers to the line under the click, which can differ from the caret's
// line. The symbol actions capture word, line and column by value, while the breakpoint and fold
// actions carry the 1-based line in their data for the slots to read back.
QMenu *StEditForm::buildContextMenu(const QPoint &viewportPos)
{
    QMenu *menu = createStandardContextMenu(viewportPos);
    menu->setObjectName(QStringLiteral("blackmenu"));
    const QTextCursor cursor = cursorForPosition(viewportPos);
    // A right click inside the selection asks about the selected text.
    const QTextCursor current = textCursor();
    // Both ends are inclusive: with a selection from 5 to 9, a click that resolves to position 9
    // still counts as inside. The whole selected text then stands in for the word, and
    // isIdentifier decides whether it can be a symbol.
    const bool inSelection = current.hasSelection() && cursor.position() >= current.selectionStart()
                             && cursor.position() <= current.selectionEnd();
    const QString word = inSelection ? current.selectedText() : wordAtPosition(cursor);
    const int line = cursor.blockNumber() + 1;
    if (!word.isEmpty() && isIdentifier(word) && !isBuiltinWord(word)) {
        const int column = cursor.positionInBlock() + 1;
        auto *gotoDefinition = new QAction(tr("Go to Definition"), menu);
        connect(gotoDefinition, &QAction::triggered, this,
                [this, word, line, column] { emit navigateToSymbolRequested(word, line, column); });
        auto *addToMonitor = new QAction(tr("Add to Monitor"), menu);
        connect(addToMonitor, &QAction::triggered, this,
                [this, word, line, column] { emit addToMonitorRequested(word, line, column); });
        // The action list is taken before the insertions, so standard.first() stays the original
        // first entry. Each insertion goes in front of an anchor, which gives Go to Definition,
        // Add to Monitor, a separator, then the standard entries.
        const QList<QAction *> standard = menu->actions();
        if (!standard.isEmpty()) {
            menu->insertAction(standard.first(), addToMonitor);
            menu->insertAction(addToMonitor, gotoDefinition);
            menu->insertSeparator(standard.first());
        } else {
            menu->addAction(gotoDefinition);
            menu->addAction(addToMonitor);
        }
    }
    if (breakpointGutterVisible && hasBreakpointGutter()) {
        // A null parser counts as having no breakpoint, so the menu then offers just the add
        // entry, and the loop below can use parser without another check.
        const bool has = parser && parser->hasBreakpoint(line);
        QAction *toggle = menu->addAction(has ? tr("Remove Breakpoint") : tr("Add Breakpoint"), this,
                                          &StEditForm::toggleBreakpointFromMenu);
        toggle->setData(line);
        if (has) {
            bool enabled = true;
            for (const BreakpointEntry &e : parser->breakpoints()) {
                if (e.line == line) {
                    enabled = e.enabled;
                    break;
                }
            }
            QAction *able = menu->addAction(enabled ? tr("Disable Breakpoint") : tr("Enable Breakpoint"), this,
                                            &StEditForm::toggleBreakpointEnabledFromMenu);
            able->setData(line);
        }
    }
    // Fold ranges are looked up by their first line, so the entry appears on the line that opens a
    // region and not on the lines inside it.
    if (hasFoldRegion(line)) {
        QAction *fold = menu->addAction(isFolded(line) ? QStringLiteral("Expand") : QStringLiteral("Collapse"), this,
                                        &StEditForm::toggleFoldFromMenu);
        fold->setData(line);
    }
    if (!isReadOnly() && !monitorMode) {
        menu->addSeparator();
        QAction *toggle = menu->addAction(tr("Toggle Comment"), this, &StEditForm::toggleComment);
        toggle->setShortcut(QKeySequence(QStringLiteral("Ctrl+/")));
        menu->addAction(tr("Comment Selection"), this, &StEditForm::commentSelection);
        menu->addAction(tr("Uncomment Selection"), this, &StEditForm::uncommentSelection);
    }
    return menu;
}

void StEditForm::contextMenuEvent(QContextMenuEvent *e)
{
    // buildContextMenu expects viewport coordinates, so the position is mapped from the global one
    // instead of using the event's widget-relative one, which would be shifted by the gutter
    // margin.
    QMenu *menu = buildContextMenu(viewport()->mapFromGlobal(e->globalPos()));
    menu->exec(e->globalPos());
    // exec returns after the chosen action has run its slot, so the QAction those slots get from
    // sender() is still alive. Deleting here keeps menus from piling up as children of the editor.
    delete menu;
}

// The caller deletes the menu; the editor as parent is a fallback owner. The conditional entry is
// offered whether or not the line already has a breakpoint, and only emits a signal with the line,
// leaving the condition to the receiver.
QMenu *StEditForm::buildBreakpointGutterMenu(int line)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    const bool has = parser && parser->hasBreakpoint(line);
    QAction *toggle = menu->addAction(has ? tr("Remove Breakpoint") : tr("Add Breakpoint"), this,
                                      &StEditForm::toggleBreakpointFromMenu);
    toggle->setData(line);
    menu->addAction(tr("Add/Edit Conditional Breakpoint..."), this,
                    [this, line] { emit addConditionalBreakpointRequested(line); });
    if (has) {
        bool enabled = true;
        for (const BreakpointEntry &e : parser->breakpoints()) {
            if (e.line == line) {
                enabled = e.enabled;
                break;
            }
        }
        QAction *able = menu->addAction(enabled ? tr("Disable Breakpoint") : tr("Enable Breakpoint"), this,
                                        &StEditForm::toggleBreakpointEnabledFromMenu);
        able->setData(line);
    }
    return menu;
}

void StEditForm::breakpointGutterMousePress(QMouseEvent *event)
{
    if (!hasBreakpointGutter())
        return;
    // The event comes from the gutter, so its x means nothing in the text. Column 0 at the same
    // height is enough to find the line.
    const QTextCursor cursor = cursorForPosition(QPoint(0, event->pos().y()));
    if (!cursor.block().isValid())
        return;
    const int line = cursor.blockNumber() + 1;
    // Any button other than the right one toggles at once; the right button opens the menu.
    if (event->button() != Qt::RightButton) {
        toggleBreakpointAtLine(line);
        return;
    }
    QMenu *menu = buildBreakpointGutterMenu(line);
    menu->exec(event->globalPos());
    delete menu;
}

// Works only as a slot of a QAction, since the line comes from the sender's data. Called directly,
// sender() is null and nothing happens.
void StEditForm::toggleBreakpointFromMenu()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (action)
        toggleBreakpointAtLine(action->data().toInt());
}

void StEditForm::toggleBreakpointEnabledFromMenu()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || !parser)
        return;
    const int line = action->data().toInt();
    // The state is flipped from what the entry holds now, not from the menu's wording. The
    // listeners are told after the parser has changed, then the gutter is refreshed, and the
    // return ends the walk over the list once it has been modified. A line without a breakpoint is
    // left alone.
    for (const BreakpointEntry &e : parser->breakpoints()) {
        if (e.line != line)
            continue;
        if (hasBreakpointGutter()) {
            parser->setBreakpointEnabled(line, !e.enabled);
            emit breakpointsChanged();
            refreshBreakpointGutter();
        }
        return;
    }
}

// Handlers are tried in order: a click on a monitor value, then Ctrl+left for navigation, then the
// right button's extras. A press that none of them consumes reaches the base class, which does the
// normal caret and selection work.
void StEditForm::mousePressEvent(QMouseEvent *e)
{
    if (handleGhostClick(e))
        return;
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
        const QTextCursor cursor = cursorForPosition(e->pos());
        setTextCursor(cursor);
        const QString text = cursor.block().text();
        const int at = cursor.positionInBlock();
        const QString word = wordAtPosition(cursor);
        // The colon of a declaration, not the one of ":=".
        int colon = text.indexOf(QLatin1Char(':'));
        // In "x := y;" the colon at 2 is followed by "=", so the search goes on from 3, finds none
        // and leaves -1, which means there is no declaration to navigate from.
        while (colon >= 0 && colon + 1 < text.size() && text.at(colon + 1) == QLatin1Char('='))
            colon = text.indexOf(QLatin1Char(':'), colon + 1);
        // The click must lie after the colon and before the next semicolon. In "t1 : TON;" the
        // colon is at 3 and the semicolon at 8, so a click at 6 emits TON with column 7, while a
        // click on t1 at 1 falls through to the base class.
        bool typePart = colon >= 0 && colon < at && !word.isEmpty();
        if (typePart) {
            const int semicolon = text.indexOf(QLatin1Char(';'), colon);
            typePart = semicolon < 0 || semicolon > at;
        }
        if (typePart) {
            emit navigateToSymbolRequested(word, cursor.blockNumber() + 1, at + 1);
            e->accept();
            return;
        }
        QPlainTextEdit::mousePressEvent(e);
        return;
    }
    if (e->button() == Qt::RightButton) {
        // A right press drops the picked symbol, and the selections are rebuilt at once so that
        // its marks disappear with it.
        if (!pickedSymbol.isEmpty()) {
            pickedSymbol.clear();
            pickedLine = -1;
            pickedColumn = -1;
            updateExtraSelections();
        }
        // The leftmost 20 pixels of the text act as an extension of the breakpoint gutter for the
        // right button, as long as that gutter is present and visible.
        if (hasBreakpointGutter() && breakpointGutterVisible && e->pos().x() < 20) {
            const int line = lineAt(e->pos());
            if (line > 0) {
                toggleBreakpointAtLine(line);
                e->accept();
                return;
            }
        }
    }
    QPlainTextEdit::mousePressEvent(e);
}

int StEditForm::lineAt(const QPoint &point) const
{
    return 1 + cursorForPosition(point).blockNumber();
}

QString StEditForm::lineReference(const QString &path, int first, int last)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return QString();
    if (first <= 0 || last <= 0)
        return p;
    if (first == last)
        return p + QStringLiteral("#L%1").arg(first);
    return p + QStringLiteral("#L%1-%2").arg(first).arg(last);
}

void StEditForm::copyWithReference()
{
    const QTextCursor cursor = textCursor();
    if (!cursor.block().isValid())
        return;
    QString text;
    int first = cursor.blockNumber() + 1;
    int last = first;
    if (cursor.hasSelection()) {
        text = cursor.selectedText();
        // QTextCursor separates lines in selected text with U+2029; other programs expect a
        // newline.
        text.replace(QChar(0x2029), QLatin1Char('\n'));
        const QTextBlock s = document()->findBlock(cursor.selectionStart());
        const QTextBlock e = document()->findBlock(cursor.selectionEnd());
        first = s.blockNumber() + 1;
        last = e.blockNumber() + 1;
        if (last > first && cursor.selectionEnd() == e.position())
            --last;
    }
    const int offset = lineOffset();
    QString path;
    if (ProgramEditorFrame *frame = ownerFrame())
        path = frame->fullPath();
    const QString reference = lineReference(path, first + offset, last + offset);
    auto *data = new QMimeData;
    if (cursor.hasSelection())
        data->setText(text);
    if (!reference.isEmpty())
        data->setData(QString::fromLatin1(kAiReference), reference.toUtf8());
    // The clipboard takes ownership of the data, so it is deleted here only when it was not handed
    // over. Without a selection the reference goes alone, with no plain text. With neither, the
    // clipboard keeps its old content.
    if (cursor.hasSelection() || !reference.isEmpty())
        QApplication::clipboard()->setMimeData(data);
    else
        delete data;
}

void StEditForm::cutWithReference()
{
    // The copy has to come first, because it reads the selection that is removed below. Without a
    // selection only the reference is copied and the text stays.
    copyWithReference();
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
}

void StEditForm::pasteFromClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data && data->hasFormat(QString::fromLatin1(kAiContent)))
        insertFromMimeData(data);
    else
        paste();
}

bool StEditForm::canInsertFromMimeData(const QMimeData *source) const
{
    // Qt asks this when it decides whether pasting is possible, so data that carries just this
    // format must be claimed here; the base class judges the rest.
    if (source && source->hasFormat(QString::fromLatin1(kAiContent)))
        return true;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

namespace {
// Drags from the function, project and variable trees are copied in; others are refused.
void answerTreeDrag(bool readOnly, QDragMoveEvent *e)
{
    const QMimeData *data = e->mimeData();
    if (!readOnly && data
        && (data->hasFormat(QString::fromLatin1(kFunctionTree)) || data->hasFormat(QString::fromLatin1(kProjectTree))
            || data->hasFormat(QString::fromLatin1(kVarTree)))) {
        // acceptProposedAction sets the drop action to the proposed one, so the copy action must
        // be set after it or it would be overwritten, and a proposed move could make the source
        // remove its item.
        e->acceptProposedAction();
        e->setDropAction(Qt::CopyAction);
        return;
    }
    e->ignore();
}
} // namespace

void StEditForm::dragEnterEvent(QDragEnterEvent *e)
{
    answerTreeDrag(isReadOnly(), e);
}

void StEditForm::dragMoveEvent(QDragMoveEvent *e)
{
    answerTreeDrag(isReadOnly(), e);
}

// The first matching format decides: project, then function, then variable. If its payload is
// unusable the drop is refused without trying the next format. The base class is not called, so
// plain text drops are ignored.
void StEditForm::dropEvent(QDropEvent *e)
{
    const QMimeData *data = e->mimeData();
    if (isReadOnly() || !data) {
        e->ignore();
        return;
    }
    if (data->hasFormat(QString::fromLatin1(kProjectTree))) {
        const QString path = QString::fromUtf8(data->data(QString::fromLatin1(kProjectTree)));
        if (path.isEmpty()) {
            e->ignore();
            return;
        }
        // Nothing is inserted here and the caret stays put; what a dropped path leads to is up to
        // the signal's receiver.
        emit projectTreeDropped(path);
        e->acceptProposedAction();
        return;
    }
    if (data->hasFormat(QString::fromLatin1(kFunctionTree))) {
        // The caret moves to the drop point first because insertInstructionCall inserts at the
        // caret.
        setTextCursor(cursorForPosition(e->pos()));
        QByteArray bytes = data->data(QString::fromLatin1(kFunctionTree));
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        QString name;
        int family = 0;
        // The source must stream the name and then an int, in this order. A payload that ends
        // early sets the stream status, which skips the lookup and refuses the drop just like an
        // unknown instruction.
        stream >> name >> family;
        PLCFun *def = stream.status() == QDataStream::Ok ? findInstruction(name, quint32(family)) : nullptr;
        if (!def) {
            e->ignore();
            return;
        }
        insertInstructionCall(def);
        e->acceptProposedAction();
        return;
    }
    if (data->hasFormat(QString::fromLatin1(kVarTree))) {
        QByteArray bytes = data->data(QString::fromLatin1(kVarTree));
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        QString text;
        stream >> text;
        if (text.isEmpty()) {
            e->ignore();
            return;
        }
        QTextCursor cursor = cursorForPosition(e->pos());
        setTextCursor(cursor);
        cursor.insertText(text);
        e->acceptProposedAction();
        return;
    }
    e->ignore();
}

// Returns false with the text unchanged for a null definition, an empty instance name or another
// family. Callers place the caret beforehand.
bool StEditForm::insertInstructionCall(const PLCFun *def)
{
    if (!def)
        return false;
    QString text;
    if (def->family() == InstructionFamily::FunctionBlock) {
        const QString instance = askInstanceName();
        if (instance.isEmpty())
            return false;
        // Sent before the call text is inserted, so a directly connected receiver can have the
        // instance ready when the text change is reported.
        emit functionBlockAdded(instance, def->name());
        // For a function block stText() is appended straight to the instance name, so it has to
        // hold what follows the name; for a function it is the entire call.
        text = instance + def->stText();
    } else if (def->family() == InstructionFamily::Function) {
        text = def->stText();
    } else {
        return false;
    }
    // Set before the edit because the document sends its change signals from within insertText; a
    // label set later would miss them.
    pendingUndoText = tr("Insert function call");
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    return true;
}

void StEditForm::insertBlockCall(userfunbase *block)
{
    if (!block || (block->programType() != 3 && block->programType() != 4))
        return;
    QString instance;
    // A function block is called through an instance, which the user must name, and an empty name
    // cancels the call. A function is called by its own name and needs no declaration.
    if (block->programType() == 3) {
        instance = askInstanceName();
        if (instance.isEmpty())
            return;
        emit functionBlockAdded(instance, block->name());
    } else {
        instance = block->name();
    }
    QStringList parameters;
    // Only parameters visible to a caller are listed, in declaration order, with a question mark
    // where the user fills in a value. Input A and output Q on instance fb1 give "fb1(A := ? , Q
    // => ? );", and a block without parameters gives "fb1();".
    for (const PLC_VAR_PTR &v : block->variables()) {
        if (!v)
            continue;
        if (v->kind() == PLC_VarKind::Input || v->kind() == PLC_VarKind::InOut)
            parameters << v->name() + QStringLiteral(" := ? ");
        else if (v->kind() == PLC_VarKind::Output)
            parameters << v->name() + QStringLiteral(" => ? ");
    }
    pendingUndoText = tr("Insert function call");
    QTextCursor cursor = textCursor();
    cursor.insertText(instance + QLatin1Char('(') + parameters.join(QStringLiteral(", ")) + QStringLiteral(");"));
    setTextCursor(cursor);
}

// Blocks in a modal dialog placed by the caret. Cancelling and confirming a blank name both return
// an empty string, so callers need one test for either case.
QString StEditForm::askInstanceName()
{
    QDialog dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("instanceNameDialog"));
    dialog.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    dialog.setMinimumSize(250, 40);
    auto *layout = new QHBoxLayout(&dialog);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(4);
    auto *label = new QLabel(tr("Instance Name"), &dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *ok = new QPushButton(tr("OK"), &dialog);
    auto *cancel = new QPushButton(tr("Cancel"), &dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(edit, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.move(mapToGlobal(cursorRect().bottomRight()) + QPoint(4, 4));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return edit->text().trimmed();
}

void StEditForm::formatCode()
{
    const QString text = toPlainText();
    if (!formatter || text.isEmpty())
        return;
    int indent = stEditSetting("STEDIT_INDENT_SIZE").toInt();
    // A missing or non-numeric setting converts to 0, and such values fall back to 4 columns.
    if (indent < 1)
        indent = 4;
    formatter->setIndentSize(indent);
    formatter->setUseTabs(stEditSetting("STEDIT_USE_TABS").toBool());
    QString formatted;
    // The document is not touched until formatting has succeeded, so an exception leaves the
    // user's text as it was.
    try {
        formatted = formatter->format(text);
    } catch (const std::exception &) {
        return;
    } catch (...) {
        return;
    }
    // Leaving here when nothing changed avoids an empty undo step and a needless text change
    // signal.
    if (formatted == text)
        return;
    pendingUndoText = tr("Format code");
    const int p = textCursor().position();
    QTextCursor all(document());
    // The edit block joins the removal of the old text and the insertion of the new into one undo
    // step.
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(formatted);
    all.endEditBlock();
    QTextCursor cursor(document());
    // The caret keeps its character offset, not its place in the code, and is clamped to the new
    // length: offset 120 in a text that shrank to 100 characters becomes 100.
    cursor.setPosition(qMax(0, qMin(p, int(formatted.size()))));
    setTextCursor(cursor);
}
