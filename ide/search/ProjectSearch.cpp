// The walk over the project, the hit collectors and the replacement of one hit.
#include "FindDockWidget.h"

#include "FindInputForms.h"
#include "PutOffBlockView.h"

#include <frames/ProgramEditorFrame.h>
#include <ladder/cells/CellKinds.h>
#include <ladder/Call_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/BuildMessage.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/forms/StEditVarForm.h>
#include <variables/tables/EditorTextCommands.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeView.h>

#include <QComboBox>
#include <QCompleter>
#include <QTableWidget>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <set>

namespace {

// Relies on the numeric order of the cell type codes: a type numbered outside LD_TYPE to MPS_TYPE
// is skipped by matchCells. The name search in matchFbFcNames does not pass through here.
bool isSearchedCell(const Element *cell)
{
    return cell->type >= LD_TYPE && cell->type <= MPS_TYPE;
}

// Gives null for an editor of another class, which replaceOneText takes to mean that there is no
// shared undo stack.
StEditForm *stFormOf(QPlainTextEdit *editor)
{
    return qobject_cast<StEditForm *>(editor);
}

// The address tells two live objects apart within one result list. It says nothing once the object
// is gone, so keys made from it should not be stored.
QString addressOf(const void *p)
{
    return QString::number(quintptr(p), 16);
}

} // namespace

QList<QTextCursor> allMatchesInEditor(QPlainTextEdit *editor, const QRegularExpression &expression)
{
    return allMatchesInDocument(editor ? editor->document() : nullptr, expression);
}

// Returns the matches in document order, each as a cursor that selects its text. Because each
// block is searched alone, no match can span two paragraphs. A null document or an empty or
// invalid expression gives an empty list.
QList<QTextCursor> allMatchesInDocument(QTextDocument *document, const QRegularExpression &expression)
{
    QList<QTextCursor> matches;
    if (!document || !expression.isValid() || expression.pattern().isEmpty())
        return matches;
    // Matches block by block like QTextDocument::find, but with the expression
    // compiled once: find() copies it and changes its options on every call,
    // which compiles the pattern again for each match.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        // One character replaces one character, so an index in this copy is also the index in the
        // block. A typed space thus matches a non-breaking one.
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        int offset = 0;
        while (offset <= text.length()) {
            QRegularExpressionMatch match;
            // The search starts at an offset within the whole block text instead of in a cut-off
            // rest, so a word boundary can still see the character before the offset.
            const int index = text.indexOf(expression, offset, &match);
            if (index < 0)
                break;
            const int length = match.capturedLength();
            QTextCursor found(block);
            // The first call moves anchor and position to the start, the second moves only the
            // position. With a block at 100, index 4 and length 3, the cursor selects 104 to 107.
            found.setPosition(block.position() + index);
            found.setPosition(block.position() + index + length, QTextCursor::KeepAnchor);
            matches.append(found);
            // An empty match moves on by one so the walk ends.
            offset = index + (length > 0 ? length : 1);
        }
    }
    return matches;
}

// Builds the text by which withoutDuplicateHits decides that two hits are the same place. Each
// kind of hit uses the fields that locate it, so a new kind that can occur more than once per path
// needs its own case; the default tells hits apart by kind and path only.
QString searchHitKey(const SearchRst &hit, ProjectMag *project)
{
    const QChar bar(QLatin1Char('|'));
    const auto join = [bar](const QStringList &parts) { return parts.join(bar); };
    switch (hit.nType) {
    case SearchRst::TypeCell:
        return join({QString::number(hit.nType), hit.strPath, hit.strTab, QString::number(hit.nDataRow),
                     QString::number(hit.nCol)});
    case SearchRst::TypeText:
    case SearchRst::VarDeclText:
    case SearchRst::StText: {
        // When the frame is found, its own full path replaces the stored one, so hits that name
        // the same frame differently still get equal keys.
        Framebase *frame = project ? project->findFrameByFullPath(hit.strPath) : nullptr;
        const QString path = frame ? frame->fullPath(true) : hit.strPath;
        // The most exact identity wins: first the address of a live editor, then the put-off
        // block, then the editor's name, and last a fixed word for the kind. The put-off form
        // includes the hit kind because declarations and body share one block address, and equal
        // ranges in the two must stay distinct.
        QString editor;
        if (hit.pVarText)
            editor = QStringLiteral("svf:") + addressOf(hit.pVarText.data());
        else if (hit.pTypeText)
            editor = QStringLiteral("dtu:") + addressOf(hit.pTypeText.data());
        else if (hit.nType == SearchRst::StText && hit.pStEditor && hit.pStEditor->editForm())
            editor = QStringLiteral("code:") + addressOf(hit.pStEditor->editForm());
        else if (hit.putOff)
            editor = QStringLiteral("putoff%1:").arg(hit.nType) + addressOf(hit.putOff.get());
        else if (!hit.strSource.isEmpty())
            editor = hit.strSource;
        else if (hit.nType == SearchRst::TypeText)
            editor = hit.strTab + bar + QStringLiteral("dtu");
        else
            editor = hit.nType == SearchRst::VarDeclText ? QStringLiteral("progVar") : QStringLiteral("progCode");
        // Without a usable cursor the range is empty, so such hits in one editor all share a key
        // and only the first survives.
        const QString range = hit.cursor && !hit.cursor->isNull()
                                  ? QStringLiteral("%1:%2").arg(hit.cursor->selectionStart()).arg(hit.cursor->selectionEnd())
                                  : QString();
        // The hit kind is not a part of its own here, so the same range in the same live editor
        // counts once even if two kinds of search found it.
        return join({path, editor, range});
    }
    case SearchRst::LadderOperand:
    case SearchRst::LadderInstruction:
        // The column number separates several matches in one cell, and the subtype separates a
        // box's function name (1) from its instance name (2).
        return join({QString::number(hit.nType), hit.strPath, QString::number(hit.nElementId),
                     QString::number(hit.nSubType), QString::number(hit.nCol)});
    case SearchRst::VarCell: {
        // The row path identifies nested rows, as in "1.4" for row 4 below row 1. If the path is
        // empty, parent row 1 and data row 4 produce the same "1.4", so both ways of recording a
        // place agree.
        QStringList rows;
        for (int r : hit.lstRowPath)
            rows << QString::number(r);
        if (rows.isEmpty() && hit.nParentRow >= 0 && hit.nDataRow >= 0)
            rows << QString::number(hit.nParentRow) << QString::number(hit.nDataRow);
        QStringList parts{QStringLiteral("0"), hit.strPath, hit.strSource, hit.strTab, rows.join(QLatin1Char('.'))};
        if (hit.nCol >= 0)
            parts << QString::number(hit.nCol);
        return join(parts);
    }
    default:
        return join({QString::number(hit.nType), hit.strPath});
    }
}

// Keeps the first hit of each key and the order of the list, and drops null entries. Which of two
// equal hits survives therefore depends on the order in which searchProject collects them.
SearchRstList withoutDuplicateHits(const SearchRstList &list, ProjectMag *project)
{
    SearchRstList kept;
    QSet<QString> seen;
    for (const SearchRstPtr &hit : list) {
        if (!hit)
            continue;
        const QString key = searchHitKey(*hit, project);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(hit);
    }
    return kept;
}

// Turns the typed text into an expression in which * stands for any run of characters and ? for
// exactly one. Characters other than these and the dot are passed on as typed.
void FindDockWidget::buildRegExp()
{
    QString pattern = bWholeWord ? QStringLiteral("\\b%1\\b").arg(strFind) : strFind;
    // The dot must be escaped first, or the dots that the next two steps bring in would be escaped
    // too. For example, "a*.b?" becomes "a*\.b?", then "a.*\.b?", then "a.*\.b.".
    pattern.replace(QLatin1Char('.'), QStringLiteral("\\."));
    pattern.replace(QLatin1Char('*'), QStringLiteral(".*"));
    pattern.replace(QLatin1Char('?'), QStringLiteral("."));
    regExp.setPattern(pattern);
    QRegularExpression::PatternOptions options = regExp.patternOptions();
    // Only the case flag is touched; other options already set on the expression stay.
    options.setFlag(QRegularExpression::CaseInsensitiveOption, !bMatchCase);
    regExp.setPatternOptions(options);
}

// Range 0 admits only the current frame, and only while it is visible; range 1 admits the frames
// of the current PLC and nothing if there is none; other values admit all frames.
// collectDefinitions applies the same rule in its own code, so a change here belongs there too.
bool FindDockWidget::admits(ProgramEditorFrame *frame) const
{
    switch (nRange) {
    case 0:
        return frame == currentFrame() && frame->isVisible();
    case 1: {
        PLC_Project *plc = currentPlc();
        return plc && plc == frame->plcProject();
    }
    default:
        return true;
    }
}

// Runs one search from the text and options already stored in the widget: first each admitted
// frame, then the tables, then the definitions, and finally the removal of duplicates. Empty
// search text returns no hits and leaves the history alone.
SearchRstList FindDockWidget::searchProject()
{
    SearchRstList list;
    if (strFind.isEmpty())
        return list;
    // The completer works on its own copy of the list, so a new text needs a new completer. This
    // happens before the project check, so a search without a project is still remembered.
    if (!lstHistory.contains(strFind)) {
        lstHistory.append(strFind);
        auto *completer = new QCompleter(lstHistory, this);
        for (QLineEdit *edit : {m_findCmd->ui->lineEditSearch, m_findText->ui->lineEditSearch,
                                m_replaceText->ui->lineEditSearch})
            edit->setCompleter(completer);
    }
    // All collectors below match with regExp and the hits carry it along, so it has to be rebuilt
    // before the first of them runs.
    buildRegExp();
    if (!m_project)
        return list;
    const bool cmd = isCmdFind();
    const bool text = isTextFind();
    for (ProgramEditorFrame *frame : m_project->programFrames()) {
        // The main window never shows a protected block, so its hits would reveal hidden content.
        if (!frame || frame->isPasswordProtected() || !admits(frame))
            continue;
        const QString path = frame->fullPath(true);
        // This test must come before frame->editor(), the call buildBlockOfHit uses to get an
        // editor built. The continue keeps a search from building editors for blocks that were put
        // off.
        if (const std::shared_ptr<PutOffBlockView> putOff = PutOffBlockView::of(frame)) {
            collectPutOffBlock(list, putOff, path);
            continue;
        }
        auto *st = dynamic_cast<StEditor *>(frame->editor());
        collectBlockPanel(list, frame, path);
        if (auto *ladder = dynamic_cast<ldeditsForm *>(frame->editor())) {
            if (cmd || shouldSearchSoftLabel()) {
                for (const auto &matched : matchCells(ladder)) {
                    // nCol counts the matches of the cell, not its operands. If operands X0, Y1
                    // and X2 are searched for X, the hits get columns 0 and 1, although X2 is the
                    // third operand.
                    for (int i = 0; i < matched.second.size(); ++i) {
                        auto hit = std::make_shared<SearchRst>();
                        hit->nType = cmd ? SearchRst::LadderInstruction : SearchRst::LadderOperand;
                        hit->strPath = path;
                        hit->nElementId = matched.first->id;
                        hit->nCol = i;
                        hit->regExp = regExp;
                        hit->pElement = matched.first;
                        list.append(hit);
                    }
                }
            }
            // Function and instance names are hits of their own, told apart by nSubType. A
            // function name (1) is shown but can't be replaced; an instance name (2) is renamed by
            // replaceOneText.
            if (text && bFbFcInLd) {
                for (const auto &named : matchFbFcNames(ladder)) {
                    auto hit = std::make_shared<SearchRst>();
                    hit->nType = SearchRst::LadderOperand;
                    hit->strPath = path;
                    hit->nElementId = named.first->id;
                    hit->regExp = regExp;
                    hit->pElement = named.first;
                    hit->nSubType = named.second;
                    hit->bCannotReplace = named.second == 1;
                    list.append(hit);
                }
            }
        } else if (st && text && (bStCode || bSoftLabel)) {
            collectText(list, st->editForm(), st, SearchRst::StText, path);
        }
    }
    collectTables(list);
    collectDefinitions(list);
    return withoutDuplicateHits(list, m_project);
}

SearchRstList FindDockWidget::textHits(QTextDocument *document, int kind, const QString &path,
                                       const QString &source) const
{
    SearchRstList hits;
    for (const QTextCursor &match : allMatchesInDocument(document, regExp)) {
        auto hit = std::make_shared<SearchRst>();
        hit->nType = kind;
        hit->strPath = path;
        // The hit holds a live cursor, which Qt moves along when text before it is edited, so
        // later hits in a document stay on their text while earlier ones are replaced.
        hit->cursor = std::make_shared<QTextCursor>(match);
        hit->strSource = source;
        hit->regExp = regExp;
        hits.append(hit);
    }
    return hits;
}

void FindDockWidget::collectPutOffBlock(SearchRstList &list, const std::shared_ptr<PutOffBlockView> &block,
                                        const QString &path) const
{
    // Each hit shares ownership of the block, which keeps alive the view that its cursor refers to
    // after the search has returned.
    const auto add = [&](const SearchRstList &hits) {
        for (const SearchRstPtr &hit : hits) {
            hit->putOff = block;
            list.append(hit);
        }
    };
    // Pass 0 serves the label option and pass 1 the variable table option. If the declarations are
    // plain text and both options are on, the two passes add the same hits, and
    // withoutDuplicateHits later keeps one of each.
    for (int pass = 0; pass < 2; ++pass) {
        const bool labels = pass == 0;
        if (labels ? !shouldSearchSoftLabel() : !shouldSearchVarTable())
            continue;
        if (QTextDocument *declarations = block->declarations())
            add(textHits(declarations, SearchRst::VarDeclText, path, QString()));
        else if (block->table())
            collectVarModel(list, block->table(), nullptr, path, QString(), labels, block);
    }
    if (isTextFind() && (bStCode || bSoftLabel))
        add(textHits(block->body(), SearchRst::StText, path, QString()));
}

// Moves a hit from a put-off block to the real editor once that exists. It returns true when the
// hit is settled here, either still on the put-off view or with its cursor dropped, and false when
// it never was put off or now refers to the built editor.
bool FindDockWidget::keepsPutOffHit(SearchRst &hit) const
{
    if (!hit.putOff)
        return false;
    // The link is taken off the hit and only put back while the block is still unbuilt and
    // unchanged. The local pointer keeps the view alive until the end, because the hit's cursor
    // still points into its document below.
    const std::shared_ptr<PutOffBlockView> block = std::move(hit.putOff);
    Framebase *frame = m_project ? m_project->findFrameByFullPath(hit.strPath) : nullptr;
    auto *program = qobject_cast<ProgramEditorFrame *>(frame);
    if (program && !program->editorBuilt()) {
        // A content changed while put off no longer holds the hit where it was found.
        if (block->showsContentOf(program))
            hit.putOff = block;
        else
            hit.cursor.reset();
        return true;
    }
    // The editor built since shows the same text and table: the hit takes the same place in them.
    auto *st = program ? dynamic_cast<StEditor *>(program->editor()) : nullptr;
    FBVarEditForm *panel = st ? st->varEditForm() : nullptr;
    // A table hit is located by its rows, which stay as they are; only the name of the view
    // changes.
    if (hit.nType == SearchRst::VarCell) {
        if (panel && panel->tableView())
            hit.strSource = panel->tableView()->objectName();
        return false;
    }
    QPlainTextEdit *shown = nullptr;
    if (hit.nType == SearchRst::StText && st)
        shown = st->editForm();
    else if (hit.nType == SearchRst::VarDeclText && panel)
        shown = panel->textForm();
    QTextDocument *found = hit.cursor ? hit.cursor->document() : nullptr;
    // Positions can be carried over only if both documents hold the same characters. The raw text
    // is compared because it keeps special characters such as non-breaking spaces unconverted. On
    // any difference the cursor is dropped so that no wrong text gets selected.
    if (!shown || !found || shown->document()->toRawText() != found->toRawText()) {
        hit.cursor.reset();
        return true;
    }
    // A cursor is bound to its document, so a new one is made at the same positions: a hit at 12
    // to 15 in the put-off text selects 12 to 15 in the shown editor.
    QTextCursor moved(shown->document());
    moved.setPosition(hit.cursor->selectionStart());
    moved.setPosition(hit.cursor->selectionEnd(), QTextCursor::KeepAnchor);
    hit.cursor = std::make_shared<QTextCursor>(moved);
    hit.strSource = shown->objectName();
    return false;
}

// The editor is fetched for its side effect alone: it gets built. updateBuffer must follow, so
// that the hit is brought up to date with the editor that now exists. Hits that were not put off
// are left alone.
void FindDockWidget::buildBlockOfHit(const SearchRstPtr &hit)
{
    if (!hit || !hit->putOff)
        return;
    if (ProgramEditorFrame *program = openBlockOf(*hit))
        (void)program->editor();
    updateBuffer(hit);
}

// Adds the matches of a live editor and records in each hit how to reach that editor again. A
// StText hit is reached through its StEditor, so without one nothing is collected.
void FindDockWidget::collectText(SearchRstList &list, QPlainTextEdit *editor, StEditor *stEditor, int kind,
                                 const QString &path, const QString &typeName) const
{
    if (!editor || (kind == SearchRst::StText && !stEditor))
        return;
    for (const SearchRstPtr &hit : textHits(editor->document(), kind, path, editor->objectName())) {
        if (kind == SearchRst::VarDeclText) {
            hit->pVarText = editor;
        } else if (kind == SearchRst::TypeText) {
            hit->strTab = typeName;
            hit->pTypeText = editor;
        } else {
            hit->pStEditor = stEditor;
        }
        list.append(hit);
    }
}

// Finds function blocks (pass 0) and functions (pass 1) by the name they are defined under. A
// block yields at most one hit, which can't be replaced. The range is checked here because these
// frames do not go through admits.
void FindDockWidget::collectDefinitions(SearchRstList &list) const
{
    if (!shouldSearchFbFcDef() || !m_project)
        return;
    PLC_Project *plc = currentPlc();
    Framebase *current = currentFrame();
    for (int pass = 0; pass < 2; ++pass) {
        const QList<userfunbase *> blocks = pass == 0 ? m_project->functionBlockDefs() : m_project->functionDefs();
        for (userfunbase *block : blocks) {
            auto *frame = dynamic_cast<ProgramEditorFrame *>(block);
            if (!frame || frame->isPasswordProtected())
                continue;
            if ((nRange == 1 && (!plc || plc != frame->plcProject())) ||
                (nRange == 0 && (frame != current || !frame->isVisible())))
                continue;
            const QString name = frame->name();
            const QString title = frame->title();
            QString matched;
            // The name is tried first. The title counts only if it differs from the name by more
            // than case, and then it is the title that the hit shows.
            if (regExp.match(name).hasMatch())
                matched = name;
            else if (!title.isEmpty() && title.compare(name, Qt::CaseInsensitive) != 0 && regExp.match(title).hasMatch())
                matched = title;
            if (matched.isEmpty())
                continue;
            auto hit = std::make_shared<SearchRst>();
            hit->nType = SearchRst::BlockDefinition;
            hit->strPath = frame->fullPath(true);
            hit->strSource = matched;
            hit->strTab = pass == 0 ? QStringLiteral("FB") : QStringLiteral("FC");
            hit->bCannotReplace = true;
            hit->regExp = regExp;
            list.append(hit);
        }
    }
}

// An instruction search takes precedence over the label search, so a cell is matched in one way
// only. Cells without a match are left out, which means each returned list has at least one entry.
QList<QPair<Element *, QStringList>> FindDockWidget::matchCells(ldeditsForm *editor) const
{
    QList<QPair<Element *, QStringList>> cells;
    for (LDEditbaseForm *network : editor->networkList()) {
        for (Element *cell : network->network()->cells().elementsOfType(0)) {
            if (!isSearchedCell(cell))
                continue;
            QStringList matched;
            if (isCmdFind())
                matched = matchInstruction(cell);
            else if (shouldSearchSoftLabel())
                matched = matchOperands(cell);
            if (!matched.isEmpty())
                cells.append({cell, matched});
        }
    }
    return cells;
}

namespace {

// Returns the matched part, not the whole text, and at most one entry per text: searching X1 in
// "X10 X12" gives a single "X1". Texts without a match leave no gap, so positions in the result
// are not positions in the input.
QStringList matchedTexts(const QRegularExpression &expression, const QStringList &texts)
{
    QStringList matched;
    for (const QString &text : texts) {
        const QRegularExpressionMatch match = expression.match(text);
        if (match.hasMatch())
            matched.append(match.captured(0));
    }
    return matched;
}

} // namespace

// The cell must be of the chosen instruction type before its text is looked at. A call box is
// matched by function and instance name and can give two hits; a plain cell is matched by its
// whole instruction text and gives at most one.
QStringList FindDockWidget::matchInstruction(Element *cell) const
{
    if (!cell || cell->type != nCmdType)
        return {};
    if (auto *box = dynamic_cast<CallBoxCell *>(cell))
        return matchedTexts(regExp, {box->functionName(), box->callInstanceName()});
    // The static cast depends on the type code: only cells of class SubroutineCallCell may carry
    // CALLFB_TYPE.
    if (cell->type == CALLFB_TYPE)
        return matchedTexts(regExp, {static_cast<SubroutineCallCell *>(cell)->functionName()});
    return matchedTexts(regExp, {cell->cmd.ilText()});
}

QStringList FindDockWidget::matchOperands(Element *cell) const
{
    if (!cell)
        return {};
    // A call box has its arguments joined into one text for outputs and one for inputs, so it
    // gives at most two matches however many pins match.
    if (auto *box = dynamic_cast<CallBoxCell *>(cell))
        return matchedTexts(regExp, {box->outputArgsText(), box->inputArgsText()});
    return matchedTexts(regExp, cell->operands());
}

// Pairs a cell with 1 for its function name or 2 for its instance name. A box that matches in both
// appears twice, and searchProject stores the number as nSubType.
QList<QPair<Element *, int>> FindDockWidget::matchFbFcNames(ldeditsForm *editor) const
{
    QList<QPair<Element *, int>> named;
    for (LDEditbaseForm *network : editor->networkList()) {
        for (Element *cell : network->network()->cells().elementsOfType(USERFB_TYPE)) {
            auto *box = dynamic_cast<CallBoxCell *>(cell);
            if (!box)
                continue;
            if (regExp.match(box->functionName()).hasMatch())
                named.append({cell, 1});
            if (regExp.match(box->callInstanceName()).hasMatch())
                named.append({cell, 2});
        }
    }
    return named;
}

// Replacement.

QPair<bool, QString> FindDockWidget::replaceMatches(const QString &source, const QString &replacement) const
{
    // The flag in the result says whether anything was replaced; the text is meaningful only when
    // it is true. The replacement is inserted literally. With X1 to be replaced by Y2, "X1 X10"
    // becomes "Y2 Y20": the two matches are swapped, and the blank and the last 0 are copied over.
    if (source == replacement || !regExp.isValid() || regExp.pattern().isEmpty())
        return {false, QString()};
    QString out;
    int last = 0;
    bool any = false;
    QRegularExpressionMatchIterator it = regExp.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // A pattern such as .* first matches all of "abc" and then once more, empty, at its end.
        // Stopping here keeps the replacement from being added twice, and also makes an empty
        // source count as no match.
        if (match.capturedLength(0) == 0 && match.capturedStart(0) >= source.size())
            break;
        any = true;
        out += source.midRef(last, match.capturedStart(0) - last);
        out += replacement;
        last = match.capturedEnd(0);
    }
    if (!any)
        return {false, QString()};
    out += source.midRef(last);
    return {true, out};
}

namespace {

// Runs of blanks count as one separator, so doubled spaces never produce empty operands.
QStringList wordsOf(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The program editor that shows the cell; null while none does.
ldeditsForm *editorShowing(const Element *cell)
{
    const LDEditbaseForm *network = networkShowing(cell);
    return network ? network->programEditor() : nullptr;
}

} // namespace

// On success the caller owns *newCell; on failure it is null and the partly built cell has been
// deleted. The old cell is not changed, and the new one is not yet in any network.
bool FindDockWidget::buildReplacementCell(const SearchRst &hit, const QString &replacement, Element **newCell) const
{
    *newCell = nullptr;
    Element *old = hit.pElement;
    if (!old)
        return false;
    const int d = m_replaceCmd->ui->comboBoxReplaceCmd->currentData(Qt::UserRole).toInt();
    if (old->type == USERFB_TYPE || d == USERFB_TYPE)
        return false;
    const int e = old->type;
    Element *made = nullptr;
    // If the kind stays the same, the matches within the old text are replaced. If it changes, the
    // replacement text alone supplies the words of the new cell.
    if (d == e) {
        old->clone(&made);
        if (!made)
            return false;
        if (e == CALLFB_TYPE) {
            auto *call = static_cast<SubroutineCallCell *>(made);
            const auto result = replaceMatches(call->calleePath, replacement);
            if (!result.first) {
                delete made;
                return false;
            }
            call->calleePath = result.second;
        } else {
            // The full instruction text is replaced and then split. Only an FB takes over the
            // first word as its mnemonic; for other kinds that word is dropped. An FB "MOV D0 D1"
            // with D0 replaced by D5 keeps MOV, gets the operands D5 and D1, and becomes three
            // cells wide.
            const auto result = replaceMatches(made->cmd.ilText(), replacement);
            const QStringList words = result.first ? wordsOf(result.second) : QStringList();
            if (!result.first || (e == FB_TYPE && words.size() < 2)) {
                delete made;
                return false;
            }
            if (e == FB_TYPE) {
                made->cmd.setMnemonic(words.first());
                made->widthCells = words.size();
            }
            made->cmd.setOperands(words.mid(1));
        }
    } else {
        // CC and CALL FB cells can't change kind, and an FB can become only a coil or a CALL FB.
        if (e == CC_TYPE || e == CALLFB_TYPE || (e == FB_TYPE && d != COIL_TYPE && d != CALLFB_TYPE))
            return false;
        const QStringList words = wordsOf(replacement);
        static const QList<int> replaceable = {LD_TYPE, LDI_TYPE, LDP_TYPE, LDF_TYPE,
                                               COIL_TYPE, CC_TYPE, FB_TYPE, CALLFB_TYPE};
        if (!replaceable.contains(d) || (d == FB_TYPE && words.isEmpty()) || (d == CALLFB_TYPE && words.size() < 2))
            return false;
        // An FB is as wide as its word count, mnemonic included, the same rule as for widthCells
        // above.
        made = makeCellOfType(d, 0, 0, d == FB_TYPE ? int(words.size()) : 0);
        if (d == CC_TYPE) {
            made->setOperands(words);
        } else if (d == FB_TYPE) {
            made->cmd.setMnemonic(words.first());
            made->cmd.setOperands(words.mid(1));
        } else if (d != CALLFB_TYPE) {
            made->cmd.setOperands(words);
        }
    }
    ldeditsForm *editor = editorShowing(old);
    PLC *plc = editor ? editor->targetPlc() : nullptr;
    QStringList messages;
    // The new cell belongs to no network yet, so the PLC and the variables are taken from the old
    // one. If no editor shows the old cell there is no PLC and the replacement is refused; that
    // test also guards the use of editor later in the condition.
    if (!plc || !plc->checkInstruction(made->cmd.ilText(), messages, old->pouVars(), collectBlockCalls(m_project, editor->program()))) {
        delete made;
        return false;
    }
    made->setGridPos(old->col, old->row);
    *newCell = made;
    return true;
}

// Takes over newCell and wraps the exchange in an undo command. The command is returned with its
// stack and is not pushed here. A pair of nulls means that no scene was found and newCell has been
// deleted, so callers must not use it afterwards.
ReplacePair FindDockWidget::swapCell(int nRow, Element *oldCell, Element *newCell)
{
    LDEditbaseForm *network = networkShowing(oldCell);
    // A cell made by an earlier swap of the same collection is not in a network until its command
    // runs, so its scene comes from the map filled below.
    LDScene *scene = network ? network->ldScene() : m_pendingScenes.value(oldCell);
    if (!scene) {
        delete newCell;
        return {nullptr, nullptr};
    }
    newCell->id = oldCell->id;
    if (m_collectingSwaps && scene->stack()) {
        m_pendingCopies.insert(oldCell, newCell);
        m_pendingScenes.insert(newCell, scene);
    }
    auto *command = new modfiyitem(oldCell, newCell, scene->cells(), nullptr, nRow);
    // Both directions are connected before the command is handed out, so the refresh also follows
    // the first time it is carried out, as well as a later undo.
    connect(command, &modfiyitem::sigRedo, this, &FindDockWidget::sltRefresh);
    connect(command, &modfiyitem::sigUndo, this, &FindDockWidget::sltRefresh);
    return {scene->stack(), command};
}

// Replaces an instruction hit and returns the command for it, or a pair of nulls if the hit has no
// cell or the new instruction is refused. The hit is updated first because its cell may have been
// exchanged since the search.
ReplacePair FindDockWidget::replaceOneCmd(int nRow, const QString &strReplace)
{
    const SearchRstPtr hit = hitOfRow(nRow);
    if (!hit)
        return {nullptr, nullptr};
    updateBuffer(hit);
    if (!hit->pElement)
        return {nullptr, nullptr};
    Element *made = nullptr;
    if (!buildReplacementCell(*hit, strReplace, &made))
        return {nullptr, nullptr};
    made->id = hit->pElement->id;
    // The row text is set before swapCell is called, since that call may delete the new cell.
    if (QTableWidgetItem *item = table()->item(nRow, 0))
        item->setText(made->cmd.ilText());
    return swapCell(nRow, hit->pElement, made);
}

// Makes a hit ready for editing: a put-off block is built, then the hit is brought up to date, and
// only then is its replaceable mark read. Null covers both a row without a hit and a hit that
// can't be replaced.
SearchRstPtr FindDockWidget::replaceableHit(int nRow)
{
    const SearchRstPtr hit = hitOfRow(nRow);
    if (!hit)
        return nullptr;
    buildBlockOfHit(hit);
    updateBuffer(hit);
    return hit->bCannotReplace ? nullptr : hit;
}

// Passes declaration text, variable cells and type cells on to their own methods and handles
// ladder operands itself. All matching operands of the cell are changed in one command, not just
// the one the row stands for.
ReplacePair FindDockWidget::replaceOneLabel(int nRow, const QString &strReplace)
{
    const SearchRstPtr hit = replaceableHit(nRow);
    if (!hit)
        return {nullptr, nullptr};
    if (hit->nType == SearchRst::VarDeclText)
        return replaceOneText(nRow, strReplace);
    if (hit->nType == SearchRst::VarCell)
        return replaceVarCell(hit, nRow, strReplace);
    if (hit->nType == SearchRst::TypeCell)
        return replaceTypeHit(hit, strReplace);
    if (hit->nType != SearchRst::LadderOperand || !hit->pElement)
        return {nullptr, nullptr};
    Element *old = hit->pElement;
    Element *copy = nullptr;
    old->clone(&copy);
    if (!copy)
        return {nullptr, nullptr};
    copy->id = old->id;
    copy->setGridPos(old->col, old->row);
    bool changed = false;
    if (auto *box = dynamic_cast<CallBoxCell *>(copy)) {
        auto *oldBox = static_cast<CallBoxCell *>(old);
        ldeditsForm *editor = editorShowing(old);
        PLC *plc = editor ? editor->targetPlc() : nullptr;
        std::vector<PortPtr> pins;
        for (const auto *group : {&box->inputPins, &box->inOutPins, &box->outputPins})
            pins.insert(pins.end(), group->begin(), group->end());
        // The same pin object may be listed in more than one group. Without this check, replacing
        // X by XX would turn X1 into XX1 and, on the second visit, into XXXX1.
        std::set<const userFuncPortItem *> seen;
        for (const PortPtr &pin : pins) {
            if (!pin || !seen.insert(pin.get()).second)
                continue;
            const auto result = replaceMatches(pin->Refvar, strReplace);
            if (!result.first)
                continue;
            // The check hands back the operand as compiled (a variable's address); the pin keeps the text.
            QString compiled = result.second;
            // A block variable this Replace All renames is checked under the name it has until then.
            const auto renames = m_pendingRenames.constFind(hit->strPath);
            // The renames are stored per block path under the lower-case old name, so the pin's
            // text is found whatever its case.
            if (m_collectingSwaps && renames != m_pendingRenames.constEnd()
                && renames->value(pin->Refvar.toLower()) == result.second)
                compiled = pin->Refvar;
            QStringList before, after, refusals;
            const BuildMessageCapture quiet(&refusals, nullptr);
            // Each pin is judged on its own: a refused one keeps its text while the accepted ones
            // change. Without a PLC no pin is accepted, so the box is left as it is.
            if (plc && oldBox->checkPinOperand(plc, compiled, pin->primaryType(), &before, &after, pin->varattribute)) {
                pin->Refvar = result.second;
                changed = true;
            }
        }
    } else {
        QStringList operands = copy->operands();
        for (QString &operand : operands) {
            const auto result = replaceMatches(operand, strReplace);
            if (result.first) {
                operand = result.second;
                changed = true;
            }
        }
        copy->cmd.setOperands(operands);
    }
    // Nothing changed, so the copy is dropped instead of leaving an empty step on the undo stack.
    if (!changed) {
        delete copy;
        return {nullptr, nullptr};
    }
    return swapCell(nRow, old, copy);
}

// Replaces a hit in an editor's text or the instance name of a call box. Nothing is edited
// directly; the result is a command and the stack it belongs to, or a pair of nulls if there is
// nothing to replace.
ReplacePair FindDockWidget::replaceOneText(int nRow, const QString &strReplace)
{
    const SearchRstPtr hit = replaceableHit(nRow);
    if (!hit)
        return {nullptr, nullptr};
    if (hit->nType == SearchRst::LadderOperand) {
        auto *box = dynamic_cast<CallBoxCell *>(hit->pElement.data());
        // Only an instance name, subtype 2, can be renamed here.
        if (hit->nSubType != 2 || !box)
            return {nullptr, nullptr};
        const auto result = replaceMatches(box->callInstanceName(), strReplace);
        if (!result.first)
            return {nullptr, nullptr};
        Element *copy = nullptr;
        box->clone(&copy);
        auto *renamed = dynamic_cast<CallBoxCell *>(copy);
        if (!renamed) {
            delete copy;
            return {nullptr, nullptr};
        }
        // The call record is shared with the original box, which keeps its name until the swap.
        renamed->userFunInfo = std::make_shared<userFunInfo>(*box->userFunInfo);
        renamed->userFunInfo->instname = result.second;
        return swapCell(nRow, box, renamed);
    }
    QPlainTextEdit *editor = nullptr;
    if (hit->nType == SearchRst::VarDeclText)
        editor = hit->pVarText;
    else if (hit->nType == SearchRst::TypeText)
        editor = hit->pTypeText;
    else if (hit->nType == SearchRst::StText && hit->pStEditor)
        editor = hit->pStEditor->editForm();
    if (!editor || !hit->cursor)
        return {nullptr, nullptr};
    // Only the selected text is matched again, not its surroundings. A whole-word pattern still
    // fits, because the ends of the selection count as word boundaries next to a letter or digit.
    const auto result = replaceMatches(hit->cursor->selectedText(), strReplace);
    if (!result.first)
        return {nullptr, nullptr};
    StEditForm *form = stFormOf(editor);
    // The stack can be null while the command is valid, namely for an editor that is not a
    // StEditForm. Callers should therefore test the command to learn whether there is a
    // replacement.
    QUndoStack *stack = form ? form->sharedUndoStack() : nullptr;
    auto *command = new ModifyPlantTextCmd(editor, hit->cursor, result.second, nRow);
    connect(command, &ModifyPlantTextCmd::sigRedo, this, &FindDockWidget::sltRefresh);
    connect(command, &ModifyPlantTextCmd::sigUndo, this, &FindDockWidget::sltRefresh);
    return {stack, command};
}
