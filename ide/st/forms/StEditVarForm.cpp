/*
 * Turns declaration text into variable lists. An edit marks the text dirty and restarts a timer;
 * when it fires, parseDeclarations reads the whole text and, on success, records the document
 * revision and clears the flag. A refused text stays dirty, keeps its reason in m_refusal and is
 * tried again by the timer. parseIfChanged serves code that cannot wait, and parsedDeclarations
 * hands out what the last read left without reading anew. The rest adds declaration lines, builds
 * the context menu and takes program pastes as one undo step.
 */
#include "StEditVarForm.h"

#include "StFormHost.h"

#include <app/StatusBarManager.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <plcmodel/VarDeclarationText.h>
#include <project/ProjectMag.h>
#include <st/VarDeclarationParser.h>
#include <st/editor/TreeSitterParser.h>
#include <variables/tables/EditorTextCommands.h>

#include <QContextMenuEvent>
#include <QDateTime>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimer>
#include <QUndoStack>

namespace {

constexpr int kParseDelayMs = 450;
constexpr int kTypingPauseMs = 699;
constexpr int kStatusMs = 10000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

StEditVarForm::StEditVarForm(QWidget *parent, StFormHost *formHost)
    : StEditForm(7, parent), host(formHost), parseTimer(new QTimer(this)), lastEditMs(nowMs())
{
    setBreakpointGutterVisible(false);
    // Fires once per start: an edit restarts it, and a failed parse arms it again.
    parseTimer->setSingleShot(true);
    connect(parseTimer, &QTimer::timeout, this, &StEditVarForm::onParseDelayTimeout);
}

StEditVarForm::~StEditVarForm() = default;

QString StEditVarForm::defaultText() const
{
    return emptyPouDeclarationText();
}

void StEditVarForm::handleTextChanged()
{
    StEditForm::handleTextChanged();
    lastEditMs = nowMs();
    dirty = true;
    // Starting a running QTimer restarts it, so edits at 0, 200 and 400 ms lead to one parse at
    // 850 ms.
    parseTimer->start(kParseDelayMs);
}

void StEditVarForm::onParseDelayTimeout()
{
    if (!dirty)
        return;
    if (!parseDeclarations(false))
        parseTimer->start(kParseDelayMs);
}

// True means the lists fit the present text. False covers a refusal but also cases where nothing
// was read, such as a missing host or a read put off.
bool StEditVarForm::parseDeclarations(bool force)
{
    if (!document())
        return false;
    if (force)
        dirty = true;
    const int revision = document()->revision();
    if (!dirty && revision == parsedRevision)
        return true;
    // Reached when the revision moved without the dirty flag being set. Within 699 ms of the last
    // edit the read is put off and the old lists stay.
    if (!dirty && nowMs() - lastEditMs <= kTypingPauseMs)
        return false;
    // The old results go before the read, so a refused text does not leave the variables of an
    // earlier one in place.
    parsedVariables.clear();
    parsedExtraEntries.clear();
    m_refusal.clear();
    if (editorMode() != 7)
        return false;
    const QString text = toPlainText();
    // Empty text is a valid state with no variables and needs no host.
    if (text.isEmpty()) {
        parsedRevision = revision;
        dirty = false;
        return true;
    }
    if (!host)
        return false;
    QString error;
    if (readBlockDeclarations(host->hostProjectMag(), text, host->blockPath(), host->hostProgramType(),
                              parsedVariables, parsedExtraEntries, &error)) {
        parsedRevision = revision;
        dirty = false;
        return true;
    }
    m_refusal = error.isEmpty() ? tr("Unknown parsing error occurred") : error;
    emit StatusBarManager::instance()->statusBarMessageChanged(
        error.isEmpty() ? m_refusal : tr("variable section parsing error: %1").arg(error), kStatusMs);
    return false;
}

bool StEditVarForm::parseIfChanged()
{
    const QString text = toPlainText();
    // Before the first call readText has no value, which differs from an empty text already read.
    // An unchanged text that was refused is not parsed twice; m_refusal gives its outcome.
    if (readText && *readText == text)
        return m_refusal.isEmpty();
    const bool read = parseDeclarations(true);
    readText = text;
    return read;
}

bool StEditVarForm::parsedDeclarations(std::vector<PLC_VAR_PTR> &variables, std::vector<ExtraVarEntry> &extra) const
{
    variables = parsedVariables;
    extra = parsedExtraEntries;
    return true;
}

void StEditVarForm::insertDeclarationLine(const QString &name, const QString &type, const QString &comment)
{
    const QString text = toPlainText();
    // The last END_VAR in any letter case marks the place, so with several sections the line lands
    // in the last one. Text without one stays as it is.
    const int at = text.lastIndexOf(QLatin1String("END_VAR"), -1, Qt::CaseInsensitive);
    if (at < 0)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(at);
    cursor.movePosition(QTextCursor::StartOfBlock);
    QString indent = QStringLiteral("    ");
    // Takes the indent of the nearest filled line above: "VAR" at column 0 gives four spaces, a
    // declaration indented by eight gives eight.
    for (QTextBlock block = cursor.block().previous(); block.isValid(); block = block.previous()) {
        const QString line = block.text();
        if (line.trimmed().isEmpty())
            continue;
        static const QRegularExpression leading(QStringLiteral("^\\s*"));
        indent = leading.match(line).captured(0);
        if (line.trimmed().startsWith(QLatin1String("VAR"), Qt::CaseInsensitive))
            indent += QStringLiteral("    ");
        break;
    }
    // The arg() with several strings fills all places in one pass, so a "%2" inside a name is not
    // replaced again. The newline pushes END_VAR down.
    const QString inserted = comment.isEmpty() ? QStringLiteral("%1%2 : %3;\n").arg(indent, name, type)
                                               : QStringLiteral("%1%2 : %3; //%4\n").arg(indent, name, type, comment);
    cursor.insertText(inserted);
    setTextCursor(cursor);
}

QMenu *StEditVarForm::buildDeclarationMenu(const QPoint &viewportPos)
{
    QMenu *menu = createStandardContextMenu(viewportPos);
    menu->setObjectName(QStringLiteral("blackmenu"));
    const QTextCursor cursor = cursorForPosition(viewportPos);
    // Qt counts blocks and columns from 0; the line and the column + 1 used below count from 1.
    const int line = cursor.blockNumber() + 1;
    const int column = cursor.positionInBlock();
    QString word = textCursor().hasSelection() ? textCursor().selectedText() : QString();
    if (word.isEmpty() && syntaxParser())
        word = syntaxParser()->wordAt(line, column + 1);
    // The parser answers only for text it has read; text set a moment ago is read here.
    if (word.isEmpty())
        word = TreeSitterParser::wordAtColumn(cursor.block().text(), column + 1);
    // A selection can hold anything: "a + b" or text over two lines fails the pattern and gets no
    // Go to Definition.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!word.isEmpty() && identifier.match(word).hasMatch() && !isBuiltinWord(word)) {
        auto *gotoDefinition = new QAction(tr("Go to Definition"), menu);
        connect(gotoDefinition, &QAction::triggered, this,
                [this, word, line, column] { emit navigateToSymbolRequested(word, line, column + 1); });
        const QList<QAction *> standard = menu->actions();
        if (standard.isEmpty()) {
            menu->addAction(gotoDefinition);
        } else {
            // The list was taken before the insertion, so first() is still the old first entry and
            // the separator lands between it and the new action.
            menu->insertAction(standard.first(), gotoDefinition);
            menu->insertSeparator(standard.first());
        }
    }
    if (hasFoldRegion(line)) {
        QAction *fold = menu->addAction(isFolded(line) ? tr("Expand") : tr("Collapse"), this,
                                        [this, line] { toggleFold(line); });
        fold->setData(line);
    }
    menu->addSeparator();
    QAction *toggle = menu->addAction(tr("Toggle Comment"), this, &StEditForm::toggleComment);
    toggle->setShortcut(QKeySequence(QStringLiteral("Ctrl+/")));
    menu->addAction(tr("Comment Selection"), this, &StEditForm::commentSelection);
    menu->addAction(tr("Uncomment Selection"), this, &StEditForm::uncommentSelection);
    if (!isMonitorMode())
        menu->addAction(tr("Table Mode"), this, &StEditVarForm::sigToggleEditMode);
    return menu;
}

void StEditVarForm::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = buildDeclarationMenu(viewport()->mapFromGlobal(event->globalPos()));
    menu->exec(event->globalPos());
    delete menu;
}

void StEditVarForm::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasFormat(QStringLiteral("Ai-stEdit")) || !host || !host->hostIsTextBased()) {
        StEditForm::insertFromMimeData(source);
        return;
    }
    StEditForm *body = host->bodyForm();
    auto *own = new ReplacePlantTextCmd(this);
    // Both old texts are captured before the host replaces the program and both new ones after it,
    // so one undo step covers declarations and body.
    own->captureOldText();
    ReplacePlantTextCmd *bodyCommand = body ? new ReplacePlantTextCmd(body) : nullptr;
    if (bodyCommand)
        bodyCommand->captureOldText();
    host->setHostProgramLines(QString::fromUtf8(source->data(QStringLiteral("Ai-stEdit"))).split(QLatin1Char('\n')));
    own->captureNewText();
    QList<QUndoCommand *> commands{own};
    if (bodyCommand) {
        bodyCommand->captureNewText();
        commands << bodyCommand;
    }
    auto *group = new GroupCmds(commands);
    // push takes ownership of the group and runs its redo() at once. Without a stack the new text
    // stays, with no undo step for it.
    if (undoStack)
        undoStack->push(group);
    else
        delete group;
}
