// The ST editor's ways out of the text: the AI assistant's access, symbol tool tips,
// navigation to definitions, call monitors, dropped blocks and added instances.
#include "StEditor.h"

#include "StEditVarForm.h"

#include <project/FBVarMonitorForm.h>
#include <frames/FrameHost.h>
#include <frames/FunTabForm.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/BlockCalls.h>
#include <plcmodel/userfunbase.h>
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/InstructionParam.h>
#include <plcmodel/PLCFun.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <project/UserTypeFrame.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/tables/VarTreeView.h>

#include <QCursor>
#include <QMenu>
#include <QRegularExpression>
#include <QTextBlock>
#include <QToolTip>

namespace {

const char *kKeywordStyle = "color: #569CD6; font-weight: bold;";
const char *kTypeStyle = "color: #4EC9B0;";
const char *kNameStyle = "color: #DCDCAA; font-weight: bold;";
const char *kParamStyle = "color: #9CDCFE;";
const char *kNoteStyle = "color: #6A9955; font-style: italic;";
const char *kRule = "<hr style='border: 0; border-top: 1px solid #454545; margin: 5px 0;'/>";

// The text after the last slash; a path without a slash comes back whole.
QString lastPart(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

// The name a call goes by in the source text: the instance name for a function block, the last
// path part for a function. navigateToSymbol, openCallMonitorFrame and blocksCalledAtStepMarker
// all match symbols or text against it.
QString entryName(const userFunInfo &entry)
{
    return entry.isFB ? entry.instname : lastPart(entry.funpath);
}

// One line of a signature tool tip. Kinds 0 to 2 index the class words in signatureHtml, 7 marks
// the return value, and rows of other kinds are left out there.
struct SignatureRow
{
    int kind;
    QString name;
    QString type;
};

// Builds the tip in two passes over the rows, so that the return type stands below the parameters
// wherever it comes in the list. Names, types and the note are escaped, because a character such
// as "<" in them would be read as markup.
QString signatureHtml(bool library, const QString &name, const QList<SignatureRow> &rows, const QString &note)
{
    const QString keyword = QString::fromLatin1(kKeywordStyle);
    const QString type = QString::fromLatin1(kTypeStyle);
    QString html = QStringLiteral("<html><body style='background-color: #252526; color: #CCCCCC; font-family: "
                                  "Consolas, monospace; white-space: pre;'>");
    html += QStringLiteral("<div style='margin-bottom: 8px;'><span style='") + keyword
            + (library ? QStringLiteral("'>FUNCTION </span>") : QStringLiteral("'>FUNCTION_BLOCK </span>"))
            + QStringLiteral("<span style='") + QString::fromLatin1(kNameStyle) + QStringLiteral("'>")
            + name.toHtmlEscaped() + QStringLiteral("</span></div>");
    html += QString::fromLatin1(kRule) + QStringLiteral("<table cellspacing='4' cellpadding='0'>");
    static const char *classWords[] = {"VAR_IN", "VAR_OUT", "VAR_IN_OUT"};
    for (const SignatureRow &row : rows) {
        // The kind is the index into classWords, which has three entries, so other kinds have to
        // be dropped before the lookup.
        if (row.kind < 0 || row.kind > 2)
            continue;
        html += QStringLiteral("<tr><td style='") + keyword + QStringLiteral("'>") + QString::fromLatin1(classWords[row.kind])
                + QStringLiteral("</td><td style='") + QString::fromLatin1(kParamStyle) + QStringLiteral("'>")
                + row.name.toHtmlEscaped() + QStringLiteral("</td><td> : </td><td style='") + type
                + QStringLiteral("'>") + row.type.toHtmlEscaped() + QStringLiteral("</td></tr>");
    }
    for (const SignatureRow &row : rows) {
        if (row.kind != 7)
            continue;
        html += QStringLiteral("<tr><td colspan='4' style='padding-top:4px;'><span style='") + keyword
                + QStringLiteral("'>RETURN </span><span style='") + type + QStringLiteral("'>")
                + row.type.toHtmlEscaped() + QStringLiteral("</span></td></tr>");
    }
    html += QStringLiteral("</table>");
    if (!note.isEmpty())
        html += QString::fromLatin1(kRule) + QStringLiteral("<div style='") + QString::fromLatin1(kNoteStyle)
                + QStringLiteral("'>") + note.toHtmlEscaped() + QStringLiteral("</div>");
    return html + QStringLiteral("</body></html>");
}

QString blockSignature(const userfunbase *block, const QString &note)
{
    QList<SignatureRow> rows;
    for (const PLC_VAR_PTR &var : block->variables())
        if (var)
            rows.append({var->kind(), var->name(), var->dataType().toText()});
    return signatureHtml(false, block->name(), rows, note);
}

QString librarySignature(const PLCFun *definition, const QString &note)
{
    QList<SignatureRow> rows;
    // A parameter may accept several types, shown joined as in "INT/REAL". When none are listed
    // its element text stands in, and UNKNOWN keeps the type column from staying blank.
    for (const InstructionParam &param : definition->params()) {
        QStringList types;
        for (const PLC_DataType &t : param.acceptedTypes())
            types << t.toText();
        QString text = types.join(QLatin1Char('/'));
        if (text.isEmpty())
            text = param.elementText();
        if (text.isEmpty())
            text = QStringLiteral("UNKNOWN");
        rows.append({param.attribute(), param.name(), text});
    }
    return signatureHtml(true, definition->name(), rows, note);
}

// Case is ignored, as it is for identifiers in IEC 61131-3. The first match wins, null entries are
// passed over, and nullptr means no block has the name.
userfunbase *blockNamed(const QList<userfunbase *> &blocks, const QString &name)
{
    for (userfunbase *block : blocks)
        if (block && block->name().compare(name, Qt::CaseInsensitive) == 0)
            return block;
    return nullptr;
}

} // namespace

// ---- AI access

AiFrameReadResult StEditor::aiReadContent(PLC *, int start, int end) const
{
    AiFrameReadResult result;
    result.contentKind = QStringLiteral("st_text");
    if (!m_editForm) {
        result.errorCode = QStringLiteral("editor_not_ready");
        result.errorMessage = QStringLiteral("ST code editor not ready");
        return result;
    }
    const QStringList lines = m_editForm->toPlainText().split(QLatin1Char('\n'));
    result.totalLines = lines.size();
    const int first = start > 0 ? start : 1;
    if (first > result.totalLines) {
        result.errorCode = QStringLiteral("start_line_out_of_range");
        result.errorMessage = QStringLiteral("start_line out of range; file has ") + QString::number(result.totalLines)
                              + QStringLiteral(" lines");
        return result;
    }
    const int last = std::min(end > 0 ? end : result.totalLines, result.totalLines);
    result.content = lines.mid(first - 1, last - first + 1).join(QLatin1Char('\n'));
    result.firstLine = first;
    result.lastLine = last;
    result.ok = true;
    return result;
}

// Replaces the whole text of the block. The three output pointers may be null; a refusal puts the
// fixed code in errorCode and the reason in notes. written is a flag of 1 or 0, not a count of
// lines.
bool StEditor::aiWriteContent(PLC *, const QString &, const QString &text, QString *errorCode, int *written,
                              QStringList *notes)
{
    if (errorCode)
        errorCode->clear();
    if (notes)
        notes->clear();
    if (!m_editForm) {
        if (errorCode)
            *errorCode = QStringLiteral("editor_not_ready");
        if (written)
            *written = 0;
        return false;
    }
    // The import shows the declarations as text; a panel whose table the user had open
    // keeps its table, filled from them, unless they do not parse (the text shows why).
    const bool tableShown = m_varPanel && m_varPanel->editMode() == 0;
    // An empty result means the text was taken. The panel's page had to be noted before this call,
    // since the import can switch it.
    const QString refusal = m_editForm->importText(text);
    if (!refusal.isEmpty()) {
        if (errorCode)
            *errorCode = QStringLiteral("st_text_refused");
        if (notes)
            *notes << refusal;
        if (written)
            *written = 0;
        return false;
    }
    // Edit mode 0 is the table and 1 the text page. The table is reloaded only if the import
    // really moved the panel to text, and the parse has to come first, because the table is filled
    // from the text form.
    if (tableShown && m_varPanel->editMode() == 1 && m_varPanel->textForm()->parseDeclarations(true))
        m_varPanel->loadTableFromText();
    if (written)
        *written = 1;
    return true;
}

// Refuses every call. Declarations reach the block as part of the whole source given to
// aiWriteContent.
bool StEditor::aiApplyVariablesSt(const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("variables_st_not_supported");
    return false;
}

// ---- Tool tips

QString StEditor::symbolToolTipHtml(const QString &symbol, bool fromDeclarations)
{
    // The symbol is looked up as a function block instance, then as a called function, then as a
    // user type, and the first definition found gives the tip. While values are monitored there is
    // no symbol tip, and an empty string tells showSymbolToolTip to show nothing.
    if (!m_editForm || symbol.isEmpty() || m_monitoring)
        return QString();
    // Prepares the instance and call lists that are read next, so it has to come before them.
    m_editForm->prepareMonitorCalls(m_project);
    const auto instances = m_editForm->monitorFbInstanceList();
    const auto calls = m_editForm->monitorFunctionCallList();
    // An instance is a tuple of note, type name and instance name. In a declaration like "t1 :
    // TON" the word pointed at is the type, so TON is compared; in the body it is the instance, so
    // t1 is compared.
    const bool byType = m_varPanel && fromDeclarations;
    for (const auto &instance : instances) {
        const QString &compared = byType ? std::get<1>(instance) : std::get<2>(instance);
        if (compared.compare(symbol, Qt::CaseInsensitive) != 0)
            continue;
        const QString &type = std::get<1>(instance);
        const QString &note = std::get<0>(instance);
        // A block of the project comes before a library block of the same name.
        if (userfunbase *block = m_project ? blockNamed(m_project->functionBlockDefs(), type) : nullptr)
            return blockSignature(block, note);
        if (const PLCFun *definition = findInstruction(type, 2))
            return librarySignature(definition, note);
        break;
    }
    // A symbol that matched an instance whose block has no definition must not be taken for a
    // function, so it skips the call list and goes on to the type lookup.
    if (std::none_of(instances.begin(), instances.end(), [&](const auto &i) {
            return (byType ? std::get<1>(i) : std::get<2>(i)).compare(symbol, Qt::CaseInsensitive) == 0;
        })) {
        for (const QString &called : calls) {
            if (called.compare(symbol, Qt::CaseInsensitive) != 0)
                continue;
            if (m_project) {
                if (userfunbase *block = blockNamed(m_project->functionDefs(), called))
                    return blockSignature(block, QString());
            } else if (const PLCFun *definition = findInstruction(called, 4)) {
                return librarySignature(definition, QString());
            }
            break;
        }
    }
    if (!m_project)
        return QString();
    const PLC_DataType declared = parseTypeText(symbol.trimmed());
    if (declared.kind() == 0xffff)
        return QString();
    // For an array the tip describes the type of its elements: "ARRAY[0..3] OF Motor" is followed
    // down to Motor. Element types of kinds other than 128 and 129 have no tip.
    const PLC_DataType inner = PLC_DataType::innermostElementType(declared, false);
    if (inner.kind() != 128 && inner.kind() != 129)
        return QString();
    return VarTreeView::typeToolTipHtml(inner, inner.name().isEmpty() ? symbol : inner.name());
}

void StEditor::showSymbolToolTip(const QString &symbol, const QPoint &pos, bool fromDeclarations)
{
    const QString html = symbolToolTipHtml(symbol, fromDeclarations);
    if (!html.isEmpty())
        QToolTip::showText(pos, html, this);
}

// ---- Navigation

void StEditor::activate(Framebase *frame, const QString &info)
{
    // Does nothing when there is no project or its main window has no frame host.
    if (FrameHost *host = m_project ? FrameHost::of(m_project->mainWindow) : nullptr)
        host->activateFrame(frame, info);
}

// Asks the instances, then the called functions, then the variables of the panel. An instance t1
// of TON gives "TON", a called function gives its own name, and a variable gives the text of its
// data type; empty means unknown.
QString StEditor::symbolTypeName(const QString &name)
{
    if (!m_editForm)
        return QString();
    m_editForm->prepareMonitorCalls(m_project);
    for (const auto &instance : m_editForm->monitorFbInstanceList())
        if (std::get<2>(instance).compare(name, Qt::CaseInsensitive) == 0)
            return std::get<1>(instance);
    for (const QString &called : m_editForm->monitorFunctionCallList())
        if (called.compare(name, Qt::CaseInsensitive) == 0)
            return called;
    if (m_varPanel) {
        for (const PLC_VAR_PTR &var : panelVariables()) {
            if (!var || var->name().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const QString text = var->dataType().toText();
            if (!text.isEmpty())
                return text;
        }
    }
    return QString();
}

QMenu *StEditor::buildPathMenu(const QStringList &paths)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    // The path is stored as the action's data as well as its label, and choosePath reads the data
    // back.
    for (const QString &path : paths)
        if (!path.isEmpty())
            menu->addAction(path)->setData(path);
    return menu;
}

// The user is asked only when there is a choice: no path gives an empty string and a single one is
// returned at once. Closing the menu without a choice also gives an empty string, which
// navigateToSymbol takes as a cancel.
QString StEditor::choosePath(const QStringList &paths)
{
    if (paths.isEmpty())
        return QString();
    if (paths.size() == 1)
        return paths.first();
    // The menu has the editor as its parent, and the pointer deletes it when this call ends.
    // Otherwise each choice would leave a menu behind until the editor closes.
    std::unique_ptr<QMenu> menu(buildPathMenu(paths));
    QAction *chosen = menu->exec(QCursor::pos());
    return chosen ? chosen->data().toString() : QString();
}

// Tries the resolved calls, then the blocks of the symbol's type, then the user type frames. The
// first step that recognizes the symbol ends the search, even if no frame could be opened for it.
void StEditor::navigateToSymbol(const QString &symbol)
{
    if (!m_project || symbol.isEmpty())
        return;
    for (const auto &entry : m_callEntries) {
        if (!entry || entryName(*entry).compare(symbol, Qt::CaseInsensitive) != 0)
            continue;
        // A call without a path, or with one that starts with INNER, ends the search here without
        // navigating.
        if (entry->funpath.isEmpty() || entry->funpath.startsWith(QLatin1String("INNER")))
            return;
        if (Framebase *frame = m_project->findFrameByFullPath(entry->funpath))
            activate(frame, QString());
        return;
    }
    const QString type = symbolTypeName(symbol);
    if (!type.isEmpty()) {
        PLC *plc = m_frame ? m_frame->plc() : nullptr;
        QStringList paths = m_project->blockPathsOfType(type, 3, plc) + m_project->blockPathsOfType(type, 4, plc);
        // A path reported for both program types would otherwise appear twice, and would bring up
        // a menu where there is nothing to choose.
        paths.removeDuplicates();
        if (!paths.isEmpty()) {
            const QString path = choosePath(paths);
            if (!path.isEmpty())
                if (Framebase *frame = m_project->findFrameByFullPath(path))
                    activate(frame, QString());
            return;
        }
    }
    // qobject_cast gives null for a null form, so a form that does not exist is passed over. The
    // symbol goes along as the info text for the frame.
    for (Framebase *form : {m_project->structForm, m_project->enumForm}) {
        auto *types = qobject_cast<UserTypeFrame *>(form);
        if (types && types->visibleTypeNames().contains(symbol, Qt::CaseInsensitive)) {
            activate(types, symbol);
            return;
        }
    }
}

// "Main/Pump" becomes "Pump(FBMonitor)" for a function block and "Pump(FCMonitor)" for a function.
// openCallMonitorFrame looks the frame up in the project by this name.
QString StEditor::monitorFrameName(const QString &blockName, bool functionBlock)
{
    return (functionBlock ? QStringLiteral("%1(FBMonitor)") : QStringLiteral("%1(FCMonitor)")).arg(lastPart(blockName));
}

FBVarMonitorForm *StEditor::openCallMonitorFrame(const QString &symbol)
{
    PLC_Project *plc = m_frame ? m_frame->plcProject() : nullptr;
    if (!plc || symbol.isEmpty())
        return nullptr;
    for (const auto &entry : m_callEntries) {
        // An array's name opens the monitor of its elements' block, as an element's name does.
        qint64 element = 0;
        if (!entry || (entryName(*entry).compare(symbol, Qt::CaseInsensitive) != 0
                       && !(entry->isFB && instanceElementIndex(entry->instname, symbol, &element))))
            continue;
        // Unlike in navigateToSymbol, a match that leads nowhere does not end the search: without
        // a call path or a monitor frame the next entry that fits the symbol is tried.
        if (!plc->hasCallPath(entry))
            continue;
        if (FBVarMonitorForm *frame = plc->fbMonitorFrame(monitorFrameName(entry->funpath, entry->isFB))) {
            frame->openCallPath(entry);
            return frame;
        }
    }
    return nullptr;
}

void StEditor::showCallMonitor(const QString &symbol)
{
    if (FBVarMonitorForm *frame = openCallMonitorFrame(symbol))
        activate(frame, QString());
}

QList<BreakpointEntry> StEditor::stepIntoEntries(bool *intoCall)
{
    if (intoCall)
        *intoCall = false;
    if (!m_editForm)
        return {};
    // A monitor frame does not embed the called block's editor yet, so a step goes over calls.
    return m_editForm->stepOverEntries();
}

// Finds the calls by searching the text of the marked line for an entry's name followed by an
// opening parenthesis. For t1, "t1 (IN := x)" counts, while "t10(" and "at1(" do not. A path is
// listed once, however often the line calls it.
QStringList StEditor::blocksCalledAtStepMarker() const
{
    const int line = currentStepLine();
    if (!m_editForm || line < 1 || line > m_editForm->document()->blockCount())
        return {};
    // Step lines count from 1 and the document's blocks from 0.
    const QString text = m_editForm->document()->findBlockByNumber(line - 1).text();
    QStringList paths;
    for (const auto &entry : m_callEntries) {
        if (!entry || paths.contains(entry->funpath))
            continue;
        // The name is escaped because the brackets of an array element such as "fb[1]" would
        // otherwise be read as a character class.
        const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(QRegularExpression::escape(entryName(*entry))),
                                      QRegularExpression::CaseInsensitiveOption);
        if (call.match(text).hasMatch())
            paths.append(entry->funpath);
    }
    return paths;
}

void StEditor::firstStepEntry(BreakpointEntry &entry)
{
    entry = m_editForm ? m_editForm->firstBreakpointEntry() : BreakpointEntry();
}

// Takes function blocks (program type 3) and functions (4). A dropped program, or a path that
// finds no program frame, is ignored.
void StEditor::insertDroppedBlockCall(const QString &fbPath)
{
    if (!m_varPanel || !m_editForm || !m_project)
        return;
    auto *block = dynamic_cast<ProgramEditorFrame *>(m_project->findProgramBlock(fbPath));
    if (block && (block->programType() == 3 || block->programType() == 4))
        m_editForm->insertBlockCall(block);
}

QWidget *StEditor::paletteWidget() const
{
    return m_project ? FunTabForm::forProject(m_project) : nullptr;
}

// Lists the blocks that may be called from this one, those of its own PLC first and the global
// ones after them. Program types other than 3 and 4 give an empty list.
QList<PaletteBlock> StEditor::paletteBlocks(int programType) const
{
    if (!m_project || !m_varPanel || (programType != 3 && programType != 4))
        return {};
    QList<QPair<QString, SubsManager *>> owners;
    if (m_plcProject)
        owners.append({m_plcProject->name, programType == 3 ? m_plcProject->getFBs() : m_plcProject->getFCs()});
    owners.append({tr("Global"), m_project->globalManager(programType)});
    QList<PaletteBlock> blocks;
    for (const auto &[group, manager] : owners) {
        for (ProgramEditorFrame *block : manager ? manager->blockList() : QList<ProgramEditorFrame *>()) {
            // The block itself and the blocks that call it would call in a circle.
            if (block == m_frame || m_project->callReaches(block, m_frame))
                continue;
            blocks.append({group, block->name(), block->comment, block->fullPath(true)});
        }
    }
    return blocks;
}

void StEditor::addFunctionBlockInstance(const QString &instanceName, const QString &functionName)
{
    if (m_varPanel)
        m_varPanel->addExtraVarEntry(instanceName, functionName);
}

// A value is passed on only while monitoring; at other times the request is dropped without a
// message.
void StEditor::forwardModifyValue(const QString &symbol, const QByteArray &value)
{
    if (m_monitoring && m_frame)
        emit m_frame->signalModfiyFBvars_value(symbol, value);
}
