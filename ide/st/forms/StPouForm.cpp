/*
 * Keeps the visible body of a block in step with its document and its variable panel. The full
 * source and line offset are read from the document the host supplies, and imported text goes into
 * that document first and is then shown from it. Pasted programs and VAR sections typed into the
 * body go through editWithPanel, which gathers the changes to body and panel into one undo step.
 * The host may be null or have no document, and the methods check for that before they use it.
 */
#include "StPouForm.h"

#include "PouText.h"
#include "StEditVarForm.h"
#include "StFormHost.h"
#include "StPouDiagnostics.h"

#include <st/doc/StTextDocument.h>

#include <ladder/doc/undo/LadderCommands.h>
#include <plcmodel/PLC.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/BuildMessage.h>
#include <st/VarDeclarationParser.h>
#include <variables/tables/EditorTextCommands.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeModel.h>
#include <variables/tables/VarTreeCommands.h>

#include <QMimeData>
#include <QSet>
#include <QUndoStack>


StPouForm::StPouForm(int mode, QWidget *parent, StFormHost *formHost) : StEditForm(mode, parent), host(formHost) {}

StPouForm::~StPouForm() = default;

QString StPouForm::fullSourceText() const
{
    StTextDocument *document = host ? host->textDocument() : nullptr;
    return document ? document->fullSourceText() : QString();
}

int StPouForm::lineOffset() const
{
    StTextDocument *document = host ? host->textDocument() : nullptr;
    return document ? document->lineOffset() : 0;
}

// Returns the reason for a refusal, or an empty string when the text was taken or changed nothing.
// The body and the panel are touched only after the document has accepted a change, so a refused
// text leaves what they show as it was.
QString StPouForm::importText(const QString &text)
{
    StTextDocument *document = host ? host->textDocument() : nullptr;
    if (!document)
        return QCoreApplication::translate("StEditMainForm", "the editor holds no document");
    const StTextImport outcome = document->importText(text);
    if (!outcome.refusal.isEmpty())
        return outcome.refusal;
    if (!outcome.changed)
        return QString();
    if (outcome.returnTypeSet)
        host->setReturnType(document->returnType());
    if (FBVarEditForm *panel = outcome.declarationsSet ? host->varEditForm() : nullptr)
        panel->setDeclarationText(document->declarations());
    // The body comes from the document and not from the text passed in, because that text holds
    // the whole source, declarations included.
    setTextSilently(document->body());
    return QString();
}

StCompileDiagnostics StPouForm::compileDiagnostics(PLC_Project *plc)
{
    if (!plc || !host) {
        StCompileDiagnostics result;
        result.supported = true;
        result.messages << tr("Editor or PLC is not ready for compile diagnostics");
        return result;
    }
    StPouSource source;
    source.mode = editorMode();
    source.text = fullSourceText();
    source.lineOffset = lineOffset();
    source.project = host->hostProjectMag();
    source.blockPath = host->blockPath();
    source.calls = host->callInfos();
    // A function block (mode 3) is compiled with the variables its frame hands the compiler, the
    // other modes with those of the panel.
    source.variables = editorMode() == 3 ? host->frameVariables() : host->hostPanelVariables();
    return pouCompileDiagnostics(source, plc);
}

void StPouForm::insertFromMimeData(const QMimeData *source)
{
    // Only the assistant's own format, pasted into a text based host, replaces the whole program.
    // Everything else is an ordinary paste at the cursor.
    if (!takesAiPaste() || !source || !source->hasFormat(QStringLiteral("Ai-stEdit")) || !host
        || !host->hostIsTextBased()) {
        StEditForm::insertFromMimeData(source);
        return;
    }
    const QStringList lines = QString::fromUtf8(source->data(QStringLiteral("Ai-stEdit"))).split(QLatin1Char('\n'));
    editWithPanel([this, &lines](FBVarEditForm *panel, bool tableShown) {
        host->setHostProgramLines(lines);
        if (tableShown) {
            // The pasted declarations were set without a parse; the table needs them parsed.
            panel->textForm()->parseDeclarations(true);
            panel->loadTableFromText();
        }
    });
}

// The old state has to be captured before change runs and the new one after it. The panel joins
// the undo step only when visible, through the page it shows: the table model or the text. change
// may be given a null panel, but never together with a true tableShown.
void StPouForm::editWithPanel(const std::function<void(FBVarEditForm *, bool)> &change)
{
    auto *own = new ReplacePlantTextCmd(this);
    own->captureOldText();
    FBVarEditForm *panel = host ? host->varEditForm() : nullptr;
    const bool tableShown = panel && panel->isVisible() && panel->editMode() == 0;
    ReplaceVarTreeModelCmd *tableCommand = nullptr;
    ReplacePlantTextCmd *textCommand = nullptr;
    if (panel && panel->isVisible()) {
        if (tableShown) {
            tableCommand = new ReplaceVarTreeModelCmd(panel->model());
            tableCommand->captureOldModel();
        } else {
            textCommand = new ReplacePlantTextCmd(panel->textForm());
            textCommand->captureOldText();
        }
    }
    change(panel, tableShown);
    QList<QUndoCommand *> commands;
    if (tableCommand) {
        tableCommand->captureNewModel();
        commands << tableCommand;
    }
    if (textCommand) {
        textCommand->captureNewText();
        commands << textCommand;
    }
    own->captureNewText();
    commands << own;
    auto *group = new GroupCmds(commands);
    // The stack owns the group once it is pushed, and push runs its redo at once, on a body and
    // panel that already hold the new state. Without a stack the group has to be freed here.
    if (undoStack)
        undoStack->push(group);
    else
        delete group;
}

// Every check comes before the first change, so a false return leaves body and panel as they were.
// refusal is written only if sections were found and turned down.
bool StPouForm::takeTypedDeclarations(QString *refusal)
{
    FBVarEditForm *panel = host ? host->varEditForm() : nullptr;
    if (!panel || isReadOnly())
        return false;
    QString typed;
    QString body;
    bool found = false;
    splitPouText(toPlainText(), QString(), &typed, &body, &found);
    if (!found)
        return false;
    const QString current = panel->declarationText().trimmed();
    const QString declarations = current.isEmpty() ? typed : current + QLatin1Char('\n') + typed;
    // Declarations the reader refuses, or that name a panel variable again, stay where they were
    // typed: nothing is lost, and the refusal says what is wrong.
    std::vector<PLC_VAR_PTR> variables;
    std::vector<ExtraVarEntry> extra;
    QString refused;  // asked for, so that syntax errors refuse the text
    if (!parseVarDeclarationText(host->hostProjectMag(), typed, host->blockPath(), variables, extra, &refused,
                                 editorMode())) {
        if (refusal)
            *refusal = tr("The VAR sections typed into the body stay there: %1").arg(refused);
        return false;
    }
    // Panel and typed names go into one list, so a name declared twice within the typed sections
    // is caught as well as one the panel already has. They are compared in upper case: "Speed" and
    // "SPEED" clash.
    QStringList names;
    for (const PLC_VAR_PTR &var : panel->currentVars())
        names << var->name();
    for (const ExtraVarEntry &entry : panel->extraVarEntries())
        names << entry.name;
    for (const PLC_VAR_PTR &var : variables)
        names << var->name();
    for (const ExtraVarEntry &entry : extra)
        names << entry.name;
    QSet<QString> seen;
    for (const QString &name : qAsConst(names)) {
        if (seen.contains(name.toUpper())) {
            if (refusal)
                *refusal = tr("The VAR sections typed into the body stay there: %1 is declared twice").arg(name);
            return false;
        }
        seen.insert(name.toUpper());
    }
    editWithPanel([this, &declarations, &body](FBVarEditForm *target, bool tableShown) {
        // The order matters: the text is set, then parsed, and only then can the table be filled
        // from it.
        target->setDeclarationText(declarations);
        target->textForm()->parseDeclarations(true);
        if (tableShown)
            target->loadTableFromText();
        setTextSilently(body);
    });
    return true;
}
