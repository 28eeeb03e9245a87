// The generated parser first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseAhead.h>
#include <st/ILCodeGenerator.h>
#include "StPouForm.h"

#include "PouText.h"
#include "StEditVarForm.h"
#include "StFormHost.h"

#include <app/StatusBarManager.h>
#include <ladder/LadderCommands.h>
#include <plcmodel/PLC.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/BuildMessage.h>
#include <st/STErrorListener.h>
#include <st/VarDeclarationParser.h>
#include <variables/tables/EditorTextCommands.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeModel.h>
#include <variables/tables/VarTreeCommands.h>

#include <QMimeData>
#include <QSet>
#include <QUndoStack>

#include <exception>

namespace {

constexpr int kStatusMs = 10000;

STParseAhead::EntryRule entryRule(int mode)
{
    switch (mode) {
    case 1:
        return STParseAhead::entry<&STParser::program>;
    case 4:
        return STParseAhead::entry<&STParser::function>;
    default:
        return STParseAhead::entry<&STParser::startRule>;
    }
}

void showStatus(const QString &text)
{
    emit StatusBarManager::instance()->statusBarMessageChanged(text, kStatusMs);
}

QString withoutTrailingBlanks(QString text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace

StPouForm::StPouForm(int mode, QWidget *parent, StFormHost *formHost) : StEditForm(mode, parent), host(formHost) {}

StPouForm::~StPouForm() = default;

QString StPouForm::fullSourceText() const
{
    if (!host)
        return QString();
    // Reading the file back ends the declarations at their last END_VAR and trims the body: the
    // text ends each where a reread one ends, so an unedited block saves as it was read (the
    // declaration table writes blank lines after its last section, its text form none).
    QString text = headerLine() + withoutTrailingBlanks(host->declarationText()) + betweenText();
    m_lineOffset = text.count(QLatin1Char('\n'));
    return text + withoutTrailingBlanks(toPlainText()) + endLine();
}

QString StPouForm::compile(bool *failed, PLC_Project *plc)
{
    setIlLineMap({});
    if (failed)
        *failed = false;
    if (!host || !plc)
        return QString();
    const QString path = host->blockPath();
    const PouSyntaxCheck check = checkPouSyntax(editorMode(), host->declarationText(), toPlainText(), path);
    if (!check.ok) {
        if (failed)
            *failed = true;
        for (const QString &text : check.buildMessageTexts) {
            BuildMessage message;
            message.setText(text);
            reportBuildMessage(plc->name, path, message);
        }
        return QString();
    }
    // Declarations the reader refused fail the block with the reader's reasons: without them every
    // use of a refused variable would be reported as not found.
    if (FBVarEditForm *panel = host->varEditForm(); panel && !panel->textForm()->refusal().isEmpty()) {
        if (failed)
            *failed = true;
        for (const QString &line : panel->textForm()->refusal().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            reportBuildError(plc->name, path,
                             line.startsWith(QLatin1String("Error")) ? line : QStringLiteral("Error: ") + line);
        return QString();
    }
    const QString source = fullSourceText();
    if (source.isEmpty())
        return QString();
    try {
        ILCodeGenerator generator(host->hostProjectMag(), plc, path, m_lineOffset, true);
        generator.programType = editorMode();
        generator.fbInstances = host->callInfos();
        generator.setVariables(host->frameVariables());
        STParseAhead *ahead = plc->parseAhead();
        // The grammar's own refusals (nesting past its depth, what the editor's parser lets
        // through) fail the block: a recovered tree is not the program the user wrote.
        // The listener numbers code lines from the line after the one its offset names.
        STErrorListener listener(path, m_lineOffset - 1);
        STParseAhead::Parsed parsed = STParseAhead::parse(ahead, source, entryRule(editorMode()), &listener);
        if (!listener.syntaxErrors.isEmpty()) {
            for (const QString &text : qAsConst(listener.syntaxErrors))
                reportBuildError(plc->name, path, text);
            if (failed)
                *failed = true;
            return QString(QLatin1String(""));
        }
        generator.setTokenStream(&parsed.session->tokens());
        generator.compileTree(parsed.tree);
        QString il = generator.ilText();
        setIlLineMap(generator.lineMap());
        il += ilLineEnd();
        if (ahead)
            ahead->release(std::move(parsed.session));
        if (generator.hasErrors()) {
            if (failed)
                *failed = true;
            return QString(QLatin1String(""));
        }
        return il;
    } catch (const std::exception &e) {
        if (editorMode() == 1)
            showStatus(tr("Parsing error: %1").arg(QString::fromUtf8(e.what())));
        else if (editorMode() == 3)
            showStatus(tr("Unknown parsing error occurred"));
    } catch (...) {
        if (editorMode() != 4)
            showStatus(tr("Unknown parsing error occurred"));
    }
    if (failed)
        *failed = true;
    return QString(QLatin1String(""));
}

void StPouForm::queueParse(STParseAhead &ahead)
{
    if (host)
        ahead.add(fullSourceText(), entryRule(editorMode()));
}

StCompileDiagnostics StPouForm::compileDiagnostics(PLC_Project *plc)
{
    StCompileDiagnostics result;
    result.supported = true;
    if (!plc || !host) {
        result.messages << tr("Editor or PLC is not ready for compile diagnostics");
        return result;
    }
    const QString source = fullSourceText();
    if (source.isEmpty())
        return result;
    const PouSyntaxCheck check = checkPouSource(editorMode(), source);
    if (!check.ok) {
        result.diagnostics = check.diagnostics;
        result.messages << check.syntaxMessages;
        return result;
    }
    try {
        ILCodeGenerator generator(host->hostProjectMag(), plc, host->blockPath(), m_lineOffset, true);
        generator.setDiagnosticsMode(true);
        generator.programType = editorMode();
        generator.fbInstances = host->callInfos();
        generator.setVariables(editorMode() == 3 ? host->frameVariables() : host->hostPanelVariables());
        // What the grammar refuses (nesting past its depth) is a finding as the build's is; lines
        // count in the whole text, as the generator's do here.
        STErrorListener listener(host->blockPath(), -1);
        listener.diagnosticsMode = true;
        STParseSession session(source, &listener);
        antlr4::tree::ParseTree *tree = entryRule(editorMode())(session);
        if (!listener.syntaxErrors.isEmpty()) {
            result.messages << listener.syntaxErrors;
            return result;
        }
        generator.setTokenStream(&session.tokens());
        generator.compileTree(tree);
        result.diagnostics = generator.diagnostics;
    } catch (const std::exception &e) {
        result.messages << tr("Parsing error: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        result.messages << tr("Unknown parsing error occurred");
    }
    return result;
}

void StPouForm::applySplit(const QString &declarations, const QString &body)
{
    if (FBVarEditForm *panel = host ? host->varEditForm() : nullptr)
        panel->setDeclarationText(declarations);
    setTextSilently(body);
}

void StPouForm::insertFromMimeData(const QMimeData *source)
{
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
    if (undoStack)
        undoStack->push(group);
    else
        delete group;
}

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
        target->setDeclarationText(declarations);
        target->textForm()->parseDeclarations(true);
        if (tableShown)
            target->loadTableFromText();
        setTextSilently(body);
    });
    return true;
}
