/*
 * Edits the variables of a block on two stacked pages, a table at index 0 and declaration text at
 * index 1. The index of the stack is the edit mode, and most calls go to whichever page it names.
 * The pages hold separate contents: the toggle slot converts from the shown page to the other,
 * setVars fills both, and loadTableFromText and syncTableFromText carry text into the table. Both
 * pages share one undo stack, and monitor mode blocks the toggle slot.
 */
#include "FBVarEditForm.h"

#include <variables/tables/FBVarTreeView.h>
#include <variables/tables/PouInterfaceFile.h>
#include <variables/tables/VarTreeOps.h>

#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomReader.h>
#include <plcmodel/TypeTable.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StFormHost.h>

#include <QDomDocument>
#include <QFile>
#include <QGridLayout>
#include <QStackedWidget>
#include <QUndoStack>

#include <algorithm>

namespace {

// The text form hands out a std::vector, while the table model takes a QList.
QList<FbInstanceEntry> toList(const std::vector<ExtraVarEntry> &entries)
{
    return QList<FbInstanceEntry>(entries.begin(), entries.end());
}

} // namespace

FBVarEditForm::FBVarEditForm(StFormHost *editor, ProjectMag *project, PLC_Project *plc, const QList<int> &kinds,
                             QUndoStack *undoStack, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_undoStack(undoStack)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FBVarEditForm"));
    resize(832, 520);
    setWindowTitle(QStringLiteral("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    grid->addWidget(m_stack, 0, 0);

    m_tableView = new FBVarTreeView;
    m_tableView->setObjectName(QStringLiteral("FBVarTreeView"));
    // The order of the addWidget calls fixes the page numbers that editMode() and showPage() rely
    // on: the table has to come first to be 0, the text second to be 1.
    m_stack->addWidget(m_tableView);
    m_model = new FBVarTreeModel(m_tableView, plc, project, kinds, this, this);
    m_model->setUndoStack(undoStack);
    m_tableView->setModel(m_model);
    m_tableView->installDelegates();
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    showPage(0, true);

    m_textForm = new StEditVarForm(nullptr, editor);
    // The text form is created without a parent; the stack becomes its parent and owner here.
    m_stack->addWidget(m_textForm);
    m_textForm->setUndoStack(undoStack);
    connect(m_tableView, &FBVarTreeView::sigToggleEditMode, this, &FBVarEditForm::sltToggleEditMode);
    connect(m_textForm, &StEditVarForm::sigToggleEditMode, this, &FBVarEditForm::sltToggleEditMode);
    m_tableView->fitColumns();
}

FBVarEditForm::~FBVarEditForm() = default;

// Without an editor the host getters fall back to 0, an empty name and false, so the form also
// works on its own.
int FBVarEditForm::pouType() const
{
    return m_editor ? m_editor->hostProgramType() : 0;
}

QString FBVarEditForm::pouName() const
{
    return m_editor ? m_editor->pouName() : QString();
}

bool FBVarEditForm::isTextBasedEditor() const
{
    return m_editor && m_editor->hostIsTextBased();
}

void FBVarEditForm::showPage(int index, bool block)
{
    // Blocking keeps the stack from announcing the page change. The earlier state is put back
    // afterwards, so a caller that had already blocked the signals still has them blocked.
    const bool was = block ? m_stack->blockSignals(true) : m_stack->signalsBlocked();
    m_stack->setCurrentIndex(index);
    if (block)
        m_stack->blockSignals(was);
}

QString FBVarEditForm::textOf(const std::vector<PLC_VAR_PTR> &variables, const QList<FbInstanceEntry> &entries) const
{
    return buildVarDeclarationText(variables, entries);
}

void FBVarEditForm::sltToggleEditMode()
{
    // In monitor mode the shown page stays and no signal goes out.
    if (m_model->monitorMode)
        return;
    if (editMode() == 0) {
        const QString text = textOf(m_model->pouVariables(), m_model->fbInstanceEntries());
        // A table without declarations yields no text, so the default text is shown instead of a
        // blank page.
        m_textForm->setTextSilently(text.isEmpty() ? m_textForm->defaultText() : text);
        showPage(1, true);
        // The recorded steps belong to the page being left and its old content, so they are
        // dropped in both directions.
        if (m_undoStack)
            m_undoStack->clear();
    } else {
        std::vector<PLC_VAR_PTR> variables;
        std::vector<ExtraVarEntry> extra;
        // Nothing has been changed up to here. If the text fails to parse, the user stays on the
        // text page with the text and the undo history intact, and listeners hear of no switch.
        if (!m_textForm->parseDeclarations(true) || !m_textForm->parsedDeclarations(variables, extra)) {
            ModernMessageBox::warning(this, tr("Error"), tr("Type conversion to an illegal definition is not allowed!"),
                                      QMessageBox::Ok);
            return;
        }
        m_model->setVariables(variables, toList(extra));
        showPage(0, true);
        if (m_undoStack)
            m_undoStack->clear();
    }
    emit sigToggleEditMode();
}

std::vector<PLC_VAR_PTR> FBVarEditForm::currentVars() const
{
    std::vector<PLC_VAR_PTR> variables;
    // On the text page the list comes from the text, parsed again if it changed, and not from the
    // table, which may still hold an older state.
    if (editMode() == 1) {
        std::vector<ExtraVarEntry> extra;
        (void)m_textForm->parseIfChanged();
        m_textForm->parsedDeclarations(variables, extra);
    } else {
        variables = m_model->pouVariables();
    }
    // A returnType of 0xffff means that no return variable is added. Otherwise it is named after
    // the last part of the block path, so "A/B/F1" gives "F1".
    if (returnType != 0xffff) {
        const QString path = m_editor ? m_editor->blockPath() : QString();
        appendReturnVariable(variables, path.section(QLatin1Char('/'), -1), returnType);
    }
    return variables;
}

QList<FbInstanceEntry> FBVarEditForm::extraVarEntries() const
{
    if (editMode() == 1) {
        std::vector<PLC_VAR_PTR> variables;
        std::vector<ExtraVarEntry> extra;
        (void)m_textForm->parseIfChanged();
        m_textForm->parsedDeclarations(variables, extra);
        return toList(extra);
    }
    return m_model->fbInstanceEntries();
}

// Fills both pages whichever is shown, so they agree afterwards. The page does not change and the
// undo stack is not cleared.
void FBVarEditForm::setVars(const std::vector<PLC_VAR_PTR> &variables, const QList<FbInstanceEntry> &entries)
{
    const QString text = textOf(variables, entries);
    m_textForm->setTextSilently(text.isEmpty() ? m_textForm->defaultText() : text);
    m_model->setVariables(variables, entries);
}

QString FBVarEditForm::declarationText() const
{
    if (editMode() == 1)
        return m_textForm->textOrTemplate();
    return textOf(m_model->pouVariables(), m_model->fbInstanceEntries());
}

// Shows the text page with the stack's signals left as they are, so a page change is announced
// unless they were already blocked. The table keeps its old rows until loadTableFromText or
// syncTableFromText is called.
void FBVarEditForm::setDeclarationText(const QString &text)
{
    showPage(1, false);
    m_textForm->setTextSilently(text);
}

void FBVarEditForm::loadTableFromText()
{
    std::vector<PLC_VAR_PTR> variables;
    std::vector<ExtraVarEntry> extra;
    m_textForm->parsedDeclarations(variables, extra);
    // A text that does not parse leaves a nameless mark for the block's callers, no row.
    variables.erase(std::remove_if(variables.begin(), variables.end(),
                                   [](const PLC_VAR_PTR &v) { return !v || v->name().isEmpty(); }),
                    variables.end());
    m_model->setVariables(variables, toList(extra));
    showPage(0, true);
}

void FBVarEditForm::syncTableFromText()
{
    std::vector<PLC_VAR_PTR> variables;
    std::vector<ExtraVarEntry> extra;
    // The table is replaced only if both steps succeed, so a half-typed declaration leaves its
    // rows alone. Unlike loadTableFromText, this does not change the page.
    if (m_textForm->parseDeclarations(true) && m_textForm->parsedDeclarations(variables, extra))
        m_model->setVariables(variables, toList(extra));
}

void FBVarEditForm::addExtraVarEntry(const QString &name, const QString &type)
{
    // The entry goes to both pages. Note the order: the braces take the type before the name,
    // while insertDeclarationLine takes the name first.
    m_model->loadFbInstances({{QString(), type, name}});
    m_textForm->insertDeclarationLine(name, type, QString());
}

void FBVarEditForm::clearVars()
{
    if (m_undoStack)
        m_undoStack->clear();
    if (editMode() == 0) {
        // Only the rows below each section go; the section rows themselves stay, ready for new
        // variables.
        for (int s = 0; s < m_model->rowCount(); ++s)
            if (QStandardItem *section = m_model->item(s, 0))
                section->setRowCount(0);
        // The rows were removed directly from the items, so the model's variable list has to be
        // rebuilt to match.
        m_model->rebuildVariables();
    } else {
        m_textForm->setTextSilently(m_textForm->defaultText());
    }
}

QWidget *FBVarEditForm::currentEditWidget() const
{
    return m_stack->currentWidget();
}

int FBVarEditForm::editMode() const
{
    return m_stack->currentIndex();
}

// Changes the page and announces it, but converts nothing and keeps the undo history;
// sltToggleEditMode is the way to carry the contents over.
void FBVarEditForm::setEditMode(int index)
{
    showPage(index, true);
    emit sigToggleEditMode();
}

void FBVarEditForm::showTextPage()
{
    if (editMode() != 1)
        showPage(1, true);
}

void FBVarEditForm::copy()
{
    if (editMode() == 0)
        m_tableView->copyRows(m_tableView->selectedRowsForCopy());
    else
        m_textForm->copyWithReference();
}

void FBVarEditForm::cut()
{
    if (editMode() == 0)
        m_tableView->cutRows(m_tableView->selectedRowsForCopy());
    else
        m_textForm->cutWithReference();
}

void FBVarEditForm::paste()
{
    if (editMode() == 0)
        m_tableView->pasteRows(m_tableView->clipboardFormat());
    else
        m_textForm->pasteFromClipboard();
}

void FBVarEditForm::deleteItem()
{
    if (editMode() == 0)
        m_tableView->deleteRows(m_tableView->selectedVariableRows());
}

void FBVarEditForm::setReadOnly(bool on)
{
    // The modify table of a monitor stays editable: its model lets only the modify cells change.
    const bool locked = on && !m_model->monitorMode;
    m_tableView->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    m_textForm->setEditorReadOnly(on);
}

void FBVarEditForm::setMonitor(bool)
{
    m_model->rebuildVariables();
}

void FBVarEditForm::setMonitorValues(const std::vector<PLC_VAR_PTR> &variables)
{
    if (editMode() == 0)
        m_model->updateMonitorValues(variables);
}

// Turns the form into a monitor table; nothing in this class turns it back. Each column is looked
// up by its title and skipped if the table lacks it.
void FBVarEditForm::enterMonitorMode()
{
    m_textForm->setEditorReadOnly(true);
    m_model->renameColumnTitle(m_model->initValueTitle, tr("Modify Value"));
    for (const QString &title : {m_model->showFormatTitle, m_model->valueTitle, m_model->modifyEnableTitle}) {
        const int column = findHeaderColumn(m_model, title);
        if (column >= 0)
            m_tableView->setColumnHidden(column, false);
    }
    const int nvm = findHeaderColumn(m_model, m_model->nvmTitle);
    if (nvm >= 0)
        m_tableView->setColumnHidden(nvm, true);
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->sectionKindAt(r) == 8) {
            // Views do not hear of the removal while signals are blocked, so announceReset must
            // follow to make them read the model afresh.
            const bool blocked = m_model->blockSignals(true);
            m_model->removeRow(r);
            m_model->blockSignals(blocked);
            m_model->announceReset();
            // Removing a row shifts those below it, so the loop ends here instead of going on with
            // an outdated index.
            break;
        }
    }
    m_model->variableIcon = resourceIcon(QStringLiteral(":/ambrel/images/IOVar_online.png"));
    m_model->monitorMode = true;
}

std::vector<PLC_VAR_PTR> FBVarEditForm::modifiedVariables(const std::vector<PLC_VAR_PTR> &vars, bool fromSelection)
{
    if (!showsTablePage())
        return {};
    if (!fromSelection)
        return m_model->collectModifiedVariables(vars, {});
    const QList<QModelIndex> rows = m_tableView->enableModifyForSelection();
    // An empty list is what the call for the whole table passes, so an empty selection has to
    // return before it could be taken for that.
    if (rows.isEmpty())
        return {};
    return m_model->collectModifiedVariables(vars, rows);
}

void FBVarEditForm::setAllModifyEnabled(bool on)
{
    if (showsTablePage())
        m_model->setColumnChecked(on, m_model->modifyEnableTitle);
}

// Finds the variable behind the current cell, which may lie on a member nested below it. The
// top-level row supplies name and type, and both must match a candidate; path then receives the
// names leading from that row to the current one. Either output may be null, and neither is
// written when the result is false.
bool FBVarEditForm::currentVariable(const std::vector<PLC_VAR_PTR> &vars, PLC_VAR_PTR *var, QStringList *path) const
{
    const QModelIndex current = m_tableView->currentIndex();
    if (!current.isValid() || m_model->isSectionRow(current))
        return false;
    const QModelIndex top = topLevelRowOf(m_model, current);
    const QString name = cellDataByHeader(m_model, top, m_model->addressTitle, Qt::EditRole).toString().simplified();
    const PLC_DataType type = varTypeAt(m_model, top);
    for (const PLC_VAR_PTR &candidate : vars) {
        if (candidate && candidate->name() == name && candidate->dataType().equals(type)) {
            if (var)
                *var = candidate;
            if (path)
                *path = namePath(m_model, current, top);
            return true;
        }
    }
    return false;
}

bool FBVarEditForm::open(const QString &folder, const QString &baseName)
{
    const QString base = folder + QLatin1Char('/') + baseName;
    // For the folder "p" and the base name "FB1" the two files are p/FB1_var.xml and p/FB1_var.st.
    QFile xml(base + QStringLiteral("_var.xml"));
    if (!xml.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    // Both failure returns come before the model is touched, so a missing or unreadable XML file
    // leaves the form as it was.
    if (!setBoundedDomContent(document, xml.readAll()))
        return false;
    xml.close();
    m_model->readXml(document.documentElement(), QString());
    QFile text(base + QStringLiteral("_var.st"));
    // The text file is optional: without it the text page keeps its content and the result is
    // still true.
    if (text.open(QIODevice::ReadOnly | QIODevice::Text))
        m_textForm->setTextSilently(QString::fromUtf8(text.readAll()));
    return true;
}

// Writes the table model and the text as they stand, whichever page is shown, without converting
// one into the other. On failure the user is told which file could not be written.
bool FBVarEditForm::save(const QString &folder, const QString &baseName)
{
    QString unwritten;
    if (writePouInterfaceFiles(folder + QLatin1Char('/') + baseName, *m_model, m_textForm->textOrTemplate(), &unwritten))
        return true;
    ModernMessageBox::warning(nullptr, tr("File Open"), tr("Can't open: %1").arg(unwritten),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return false;
}

// The form, the table model and the text form each keep their own pointer, so all three must
// change together. Otherwise edits would be recorded on one stack while the form clears another.
void FBVarEditForm::useUndoStack(QUndoStack *stack)
{
    m_undoStack = stack;
    m_model->undoStack = stack;
    m_textForm->setUndoStack(stack);
}
