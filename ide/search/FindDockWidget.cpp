/*
 * Runs the find and replace dock: it reads the criteria from one of four input forms into members,
 * searches the project, lists the hits in a table, and jumps to them or replaces them. The first
 * cell of a row carries the shared hit, and the methods that act on a row read it from there. A
 * hit's pointers into editors are looked up again with updateBuffer() before use, since editors
 * may be built or changed between a search and a click. Single replacements go straight to the
 * undo stack they name; Replace All gathers them first and pushes one linked group per stack.
 */
#include "FindDockWidget.h"

#include "FindInputForms.h"

#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/Call_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/forms/StEditVarForm.h>
#include <variables/panel/FBVarEditForm.h>

#include <app/WidgetHelpers.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTextBlock>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// Without an explicit parent the dock belongs to the project's main window, and with no project
// either it has no parent. The combos get their entries and first index before their signals are
// connected, so the two index handlers are called by hand near the end to bring the forms into
// their starting state.
FindDockWidget::FindDockWidget(ProjectMag *project, QWidget *parent)
    : QDockWidget(parent ? parent : (project ? project->mainWindow : nullptr)), m_project(project)
{
    qRegisterMetaType<std::shared_ptr<SearchRst>>("std::shared_ptr<SearchRst>");
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FindDockWidget"));
    resize(872, 451);
    setMinimumSize(520, 220);
    setWindowTitle(tr("Find"));

    auto *contents = new FindCenterWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    QGridLayout *grid = flushGridLayout(contents);
    m_splitter = new QSplitter(Qt::Horizontal, contents);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: #808080; }"));
    m_splitter->setFrameShape(QFrame::Panel);
    m_splitter->setFrameShadow(QFrame::Sunken);
    m_splitter->setLineWidth(2);
    m_splitter->setMidLineWidth(1);
    m_splitter->setHandleWidth(3);
    grid->addWidget(m_splitter, 0, 0, 1, 1);

    m_table = new QTableWidget(m_splitter);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    QSizePolicy tablePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tablePolicy.setHorizontalStretch(1);
    m_table->setSizePolicy(tablePolicy);
    m_table->setFrameShape(QFrame::Panel);

    m_frame = new QFrame(m_splitter);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_frame->setMinimumSize(340, 0);
    m_frame->setFrameShape(QFrame::Panel);
    m_frame->setFrameShadow(QFrame::Raised);
    auto *vertical = new QVBoxLayout(m_frame);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(5);
    vertical->setContentsMargins(6, 6, 6, 6);
    auto *comboRow = new QWidget(m_frame);
    comboRow->setObjectName(QStringLiteral("widgetBase_2"));
    comboRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *typeRange = new QHBoxLayout(comboRow);
    typeRange->setObjectName(QStringLiteral("typeRangeLayout"));
    typeRange->setSpacing(6);
    typeRange->setContentsMargins(0, 0, 0, 0);
    QSizePolicy comboPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    comboPolicy.setHorizontalStretch(1);
    m_modeCombo = new QComboBox(comboRow);
    m_modeCombo->setObjectName(QStringLiteral("comboxSelectType"));
    m_modeCombo->setSizePolicy(comboPolicy);
    m_rangeCombo = new QComboBox(comboRow);
    m_rangeCombo->setObjectName(QStringLiteral("comboBoxSelectRange"));
    m_rangeCombo->setSizePolicy(comboPolicy);
    typeRange->addWidget(m_modeCombo);
    typeRange->addWidget(m_rangeCombo);
    vertical->addWidget(comboRow);

    m_scroll = new QScrollArea(m_frame);
    m_scroll->setObjectName(QStringLiteral("formScrollArea"));
    QSizePolicy scrollPolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    scrollPolicy.setVerticalStretch(1);
    m_scroll->setSizePolicy(scrollPolicy);
    m_scroll->setMinimumSize(0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Made without a parent because setWidget() below hands it over to the scroll area, which then
    // owns it together with the forms placed on it.
    auto *base = new QWidget;
    base->setObjectName(QStringLiteral("widgetBase"));
    base->setGeometry(0, 0, 280, 200);
    QSizePolicy basePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    basePolicy.setHorizontalStretch(1);
    base->setSizePolicy(basePolicy);
    m_formLayout = new QVBoxLayout(base);
    m_formLayout->setObjectName(QStringLiteral("formContainerLayout"));
    m_formLayout->setSpacing(0);
    m_formLayout->setContentsMargins(0, 0, 0, 0);
    m_formLayout->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(base);
    vertical->addWidget(m_scroll);
    setWidget(contents);

    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->verticalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section {background-color: rgb(80, 80, 80);border-right: none;border-left: "
                       "none;color: rgb(255, 255, 255);}"));

    m_findText = new FindStTextForm(base);
    m_replaceText = new ReplaceStTextForm(base);
    m_findCmd = new FindCmdForm(base);
    m_replaceCmd = new ReplaceCmdForm(base);
    // The scroll area has no horizontal scroll bar, so the frame must be at least as wide as the
    // widest form. All four forms are measured here, including those that stay hidden, so that
    // switching the mode later does not cut one off.
    int panelWidth = m_frame->minimumWidth();
    for (FindFormBase *form : {static_cast<FindFormBase *>(m_findText), static_cast<FindFormBase *>(m_replaceText),
                               static_cast<FindFormBase *>(m_findCmd), static_cast<FindFormBase *>(m_replaceCmd)}) {
        form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        form->layout()->setSizeConstraint(QLayout::SetMinimumSize);
        m_formLayout->addWidget(form);
        form->hide();
        panelWidth = qMax(panelWidth, form->minimumSizeHint().width());
    }
    m_frame->setMinimumWidth(panelWidth);

    m_modeCombo->addItems({tr("Find"), tr("Replace"), tr("Find Command"), tr("Replace Instruction ")});
    m_modeCombo->setCurrentIndex(0);
    m_rangeCombo->addItems({tr("Current document"), tr("Current PLC"), tr("All project")});
    m_rangeCombo->setCurrentIndex(0);

    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({tr("Object"), QString(), tr("POS"), QString()});
    for (int c = 0; c < 3; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->setStyleSheet(QStringLiteral("QHeaderView::section { border-bottom: 1px solid black; }"));
    m_table->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    m_table->setColumnWidth(0, 250);
    m_table->setColumnWidth(1, 350);
    m_table->setColumnWidth(2, 150);
    // Whole rows and one at a time: selectedRow() relies on this when it takes the row of the
    // first selected item as the current one.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // Cells cannot be edited in place; a double click is used for jumping to the hit instead.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    for (QLineEdit *edit : {m_findCmd->ui->lineEditSearch, m_findText->ui->lineEditSearch,
                            m_replaceText->ui->lineEditSearch})
        edit->installEventFilter(this);

    // The buttons act on press, not on release. Each slot first copies its own form's criteria
    // into the members, so a search uses what that form shows at that moment.
    connect(m_findCmd->ui->btnSearchNext, &QPushButton::pressed, this, &FindDockWidget::OnNextSearchCmd);
    connect(m_findCmd->ui->btnSearchAll, &QPushButton::pressed, this, &FindDockWidget::OnSearchAllCmd);
    connect(m_replaceCmd->ui->btnSearchNext, &QPushButton::pressed, this, &FindDockWidget::OnNextReplaceSearchCmd);
    connect(m_replaceCmd->ui->btnSearchAll, &QPushButton::pressed, this, &FindDockWidget::OnReplaceSearchAllCmd);
    connect(m_replaceCmd->ui->btnRepalceNext, &QPushButton::pressed, this, &FindDockWidget::OnNextReplaceCmd);
    connect(m_replaceCmd->ui->btnRepalceAll, &QPushButton::pressed, this, &FindDockWidget::OnReplaceAllCmd);
    connect(m_findText->ui->btnSearchNext, &QPushButton::pressed, this, &FindDockWidget::OnNextSearchText);
    connect(m_findText->ui->btnSearchAll, &QPushButton::pressed, this, &FindDockWidget::OnSearchAllText);
    connect(m_replaceText->ui->btnSearchNext, &QPushButton::pressed, this, &FindDockWidget::OnNextReplaceSearchText);
    connect(m_replaceText->ui->btnSearchAll, &QPushButton::pressed, this, &FindDockWidget::OnReplaceSearchAllText);
    connect(m_replaceText->ui->btnRepalceNext, &QPushButton::pressed, this, &FindDockWidget::OnNextReplaceText);
    connect(m_replaceText->ui->btnRepalceAll, &QPushButton::pressed, this, &FindDockWidget::OnReplaceAllText);
    syncTextForms();

    connect(m_replaceCmd->ui->comboBoxCmd, SIGNAL(currentIndexChanged(int)), this,
            SLOT(on_comboBoxCmd_currentIndexChanged(int)));
    // No index change has been signalled since the connection, so the list of replacement
    // instructions is filled by calling the slot directly.
    on_comboBoxCmd_currentIndexChanged(0);
    connect(m_modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FindDockWidget::on_comboxSelectType_currentIndexChanged);
    connect(m_table, &QTableWidget::itemDoubleClicked, this, &FindDockWidget::on_tableWidget_itemDoubleClicked);
    // Hides three of the forms and shows the one of the starting mode; the slot was connected too
    // late to hear the index being set.
    on_comboxSelectType_currentIndexChanged(m_modeCombo->currentIndex());

    m_splitter->setSizes({400, qMax(panelWidth + 24, 360)});
    // Takes the place of the fixed minimum set at the top, now that the forms have given the
    // contents their real minimum size.
    setMinimumSize(contents->minimumSizeHint());
}

FindDockWidget::~FindDockWidget() = default;

// Keeps the Find and Replace text forms showing the same search text and options, so that
// switching between the two modes does not lose the input. Both directions are connected, which is
// why a guard is needed: setting the twin emits its own change signal, and that would otherwise
// call back into the first form.
void FindDockWidget::syncTextForms()
{
    // A change crosses to the twin once; the guard keeps it from coming back.
    const auto guarded = [this](const std::function<void()> &change) {
        if (bSyncing)
            return;
        bSyncing = true;
        change();
        bSyncing = false;
    };
    FindFormUi *a = m_findText->ui;
    FindFormUi *b = m_replaceText->ui;
    // The reference capture is good enough here because linkEdits is called only within this
    // method. The slots it connects live on after it, so they hold their own copies of the guard
    // function and the target pointer.
    const auto linkEdits = [&](QLineEdit *from, QLineEdit *to) {
        connect(from, &QLineEdit::textChanged, this, [guarded, to](const QString &text) {
            guarded([to, text] { to->setText(text); });
        });
    };
    linkEdits(a->lineEditSearch, b->lineEditSearch);
    linkEdits(b->lineEditSearch, a->lineEditSearch);
    // The FB/FC definition box has no pair here: it is read from the Find form alone, see
    // readTextFindOptions().
    const QList<QPair<QCheckBox *, QCheckBox *>> twins{
        {a->checkBoxStCode, b->checkBoxStCode},       {a->checkBoxLt, b->checkBoxLt},
        {a->checkBoxSoftLabel, b->checkBoxSoftLabel}, {a->checkBoxVarTable, b->checkBoxVarTable},
        {a->checkBoxTypeDef, b->checkBoxTypeDef},     {a->checkBoxCase, b->checkBoxCase},
        {a->checkBoxWhole, b->checkBoxWhole}};
    for (const auto &twin : twins) {
        for (int side = 0; side < 2; ++side) {
            QCheckBox *from = side ? twin.second : twin.first;
            QCheckBox *to = side ? twin.first : twin.second;
            connect(from, &QCheckBox::toggled, this,
                    [guarded, to](bool on) { guarded([to, on] { to->setChecked(on); }); });
        }
    }
}

// isVisibleTo() asks whether the form would show if the dock did. Plain visibility would report
// false for both forms while the dock is closed or hidden behind another tab, and hits would then
// be judged by the wrong kind of search.
bool FindDockWidget::isCmdFind() const
{
    return m_findCmd->isVisibleTo(this) || m_replaceCmd->isVisibleTo(this);
}

bool FindDockWidget::isTextFind() const
{
    return m_findText->isVisibleTo(this) || m_replaceText->isVisibleTo(this);
}

void FindDockWidget::readRange()
{
    nRange = m_rangeCombo->currentIndex();
}

// searchProject() is called without arguments, so the criteria travel through these members and
// must be read before the search. The instruction kind is taken from the combo entry's user data,
// not from its text, which keeps it independent of the display language.
void FindDockWidget::readCmdForm(FindFormBase *form)
{
    nCmdType = form->ui->comboBoxCmd->currentData(Qt::UserRole).toInt();
    strFind = form->ui->lineEditSearch->text();
    bMatchCase = form->ui->checkBoxCase->isChecked();
    bWholeWord = form->ui->checkBoxWhole->isChecked();
    readRange();
}

// Counterpart of readCmdForm() for the two text forms. For replacing, block definitions are left
// out of the search whatever the Find form says, since a definition hit is listed as one that
// cannot be replaced.
void FindDockWidget::readTextFindOptions(bool bReplaceForm)
{
    FindFormUi *ui = bReplaceForm ? m_replaceText->ui : m_findText->ui;
    strFind = ui->lineEditSearch->text();
    bMatchCase = ui->checkBoxCase->isChecked();
    bWholeWord = ui->checkBoxWhole->isChecked();
    bStCode = ui->checkBoxStCode->isChecked();
    bFbFcInLd = ui->checkBoxLt->isChecked();
    bFbFcDef = bReplaceForm ? false : ui->checkBoxFbFcDef->isChecked();
    bSoftLabel = ui->checkBoxSoftLabel->isChecked();
    bVarTable = ui->checkBoxVarTable->isChecked();
    bTypeDef = ui->checkBoxTypeDef->isChecked();
    readRange();
}

// The entries of the mode combo and this list must stay in the same order, as the index picks the
// form. An index outside the list, such as -1 for no selection, leaves all four hidden.
void FindDockWidget::on_comboxSelectType_currentIndexChanged(int index)
{
    const QList<QWidget *> forms{m_findText, m_replaceText, m_findCmd, m_replaceCmd};
    for (QWidget *form : forms)
        form->hide();
    if (index >= 0 && index < forms.size())
        forms.at(index)->show();
}

// Rebuilds the replacement choices for the instruction kind being searched. The kind chosen before
// is remembered by its user data and selected again if the new list still offers it; otherwise the
// first entry stays selected. With an empty combo the remembered value is -1.
void FindDockWidget::on_comboBoxCmd_currentIndexChanged(int)
{
    FindFormUi *ui = m_replaceCmd->ui;
    const int found = ui->comboBoxCmd->currentData(Qt::UserRole).toInt();
    const int remembered = ui->comboBoxReplaceCmd->count() > 0
                               ? ui->comboBoxReplaceCmd->currentData(Qt::UserRole).toInt()
                               : -1;
    ui->comboBoxReplaceCmd->clear();
    fillKindCombo(ui->comboBoxReplaceCmd, replacementKindsFor(found));
    ui->comboBoxReplaceCmd->setCurrentIndex(0);
    const int keep = ui->comboBoxReplaceCmd->findData(remembered, Qt::UserRole);
    if (keep >= 0)
        ui->comboBoxReplaceCmd->setCurrentIndex(keep);
    m_replaceCmd->realignInputs();
}

// Return and Enter in a watched search field start a full search with the form that is shown. The
// event is reported as handled, so the key does not travel on to the line edit or the widgets
// around it; other keys pass through unchanged.
bool FindDockWidget::eventFilter(QObject *obj, QEvent *event)
{
    if (qobject_cast<QLineEdit *>(obj) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_findCmd->isVisibleTo(this))
                OnSearchAllCmd();
            else if (m_replaceCmd->isVisibleTo(this))
                OnReplaceSearchAllCmd();
            else if (m_findText->isVisibleTo(this))
                OnSearchAllText();
            else if (m_replaceText->isVisibleTo(this))
                OnReplaceSearchAllText();
            return true;
        }
    }
    return QDockWidget::eventFilter(obj, event);
}

// Null when there is no project, the main window has no frame host, or the host has no current
// frame; currentPlc() passes that null on.
Framebase *FindDockWidget::currentFrame() const
{
    FrameHost *host = m_project ? FrameHost::of(m_project->mainWindow) : nullptr;
    return host ? host->currentFrame() : nullptr;
}

PLC_Project *FindDockWidget::currentPlc() const
{
    Framebase *frame = currentFrame();
    return frame ? frame->ownerProject() : nullptr;
}

// Gives the hit stored in the row's first cell, or null for a row out of range or without an item.
// The returned shared pointer keeps the hit alive even if the table is refilled while the caller
// still works with it, which pushing a replacement or jumping might cause.
SearchRstPtr FindDockWidget::hitOfRow(int row) const
{
    QTableWidgetItem *item = row >= 0 && row < m_table->rowCount() ? m_table->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).value<std::shared_ptr<SearchRst>>() : nullptr;
}

void FindDockWidget::FillTableWidget(const SearchRstList &lstRst)
{
    // Rows are added in one step: inserting them one by one restarts the view's
    // layout timer per row, which dominated a find over a large project.
    SearchRstList shownHits;
    shownHits.reserve(lstRst.size());
    for (const SearchRstPtr &hit : lstRst) {
        if (!hit)
            continue;
        // The number is the row the hit will get if it is shown. With a hidden hit first and a
        // shown one second, both get 0, and only the second is found in the table under it.
        // refreshSearchResultRow() selects by this number.
        hit->nTableRow = shownHits.size();
        // Must come before the test below, which decides by the editor pointers that this call
        // looks up.
        updateBuffer(hit);
        if (isShownInTable(*hit))
            shownHits.append(hit);
    }
    m_table->clearSelection();
    // Going through zero rows drops the old items, and with them the table's hold on the former
    // hits, before the new rows are made.
    m_table->setRowCount(0);
    m_table->setRowCount(shownHits.size());
    for (int r = 0; r < shownHits.size(); ++r) {
        const SearchRstPtr &hit = shownHits.at(r);
        auto *object = new QTableWidgetItem(objectText(*hit));
        object->setData(Qt::UserRole, QVariant::fromValue(hit));
        m_table->setItem(r, 0, object);
        m_table->setItem(r, 1, new QTableWidgetItem(hit->strPath));
        m_table->setItem(r, 2, new QTableWidgetItem(positionText(*hit)));
        auto *mark = new QTableWidgetItem;
        // Two reasons lead to the mark: the hit itself says so, or it is a block definition, which
        // is listed for navigation only.
        if (hit->bCannotReplace || hit->nType == SearchRst::BlockDefinition) {
            mark->setText(tr("Cannot replace"));
            mark->setForeground(Qt::red);
        }
        m_table->setItem(r, 3, mark);
    }
}

// A hit is listed when there is something to show or jump to. Normally that is a live view, editor
// or element; a hit whose block editor is put off has none yet and counts through its putOff data
// instead, for text hits together with a cursor. A type hit without a data row or column stands
// for more than a single cell and needs no view.
bool FindDockWidget::isShownInTable(const SearchRst &hit)
{
    switch (hit.nType) {
    case SearchRst::VarCell:
        return hit.pVarView || hit.pFbVarView || hit.putOff;
    case SearchRst::TypeCell:
        return hit.nDataRow < 0 || hit.nCol < 0 || hit.pTypeView;
    case SearchRst::TypeText:
        return hit.pTypeText && hit.cursor;
    case SearchRst::VarDeclText:
        return hit.pVarText || (hit.putOff && hit.cursor);
    case SearchRst::StText:
        return hit.pStEditor || (hit.putOff && hit.cursor);
    case SearchRst::LadderOperand:
    case SearchRst::LadderInstruction:
        return hit.pElement;
    case SearchRst::BlockDefinition:
        return true;
    default:
        return false;
    }
}

// Builds the text of the first column from the live content, so calling it again after a
// replacement gives the new text. The conditions follow isShownInTable(): a text hit whose editor
// is gone and was not put off yields an empty string, even if its cursor still exists.
QString FindDockWidget::objectText(const SearchRst &hit) const
{
    switch (hit.nType) {
    case SearchRst::VarCell:
    case SearchRst::TypeCell:
        return tableObjectText(hit);
    case SearchRst::TypeText:
        return hit.pTypeText && hit.cursor ? hit.cursor->selectedText() : QString();
    case SearchRst::VarDeclText:
        return (hit.pVarText || hit.putOff) && hit.cursor ? hit.cursor->selectedText() : QString();
    case SearchRst::StText:
        return (hit.pStEditor || hit.putOff) && hit.cursor ? hit.cursor->selectedText() : QString();
    case SearchRst::LadderOperand:
    case SearchRst::LadderInstruction: {
        Element *cell = hit.pElement;
        if (!cell)
            return QString();
        if (cell->type == CALLFB_TYPE) {
            auto *call = static_cast<SubroutineCallCell *>(cell);
            return cell->instruction() + QLatin1Char(' ') + call->functionName() + QLatin1Char(' ') + call->calleePath;
        }
        // A box can be hit in parts: subtype 1 is its function name, 2 its instance name. Other
        // hits on a box describe it whole, with its input and output arguments, so that the user
        // can tell similar calls apart.
        if (auto *box = dynamic_cast<CallBoxCell *>(cell)) {
            if (hit.nSubType == 1)
                return box->functionName();
            if (hit.nSubType == 2)
                return box->callInstanceName();
            return box->functionName() + QLatin1Char(' ') + box->callInstanceName() + QStringLiteral("  in: ") +
                   box->inputArgsText() + QStringLiteral("  out: ") + box->outputArgsText();
        }
        return cell->cmd.ilText();
    }
    case SearchRst::BlockDefinition:
        return hit.strSource.isEmpty() ? hit.strPath : hit.strSource;
    default:
        return QString();
    }
}

QString FindDockWidget::positionText(const SearchRst &hit) const
{
    const auto lineText = [&hit](const QString &pattern) {
        if (!hit.cursor)
            return pattern.arg(0).arg(0);
        const QTextCursor start = [&hit] {
            QTextCursor c(*hit.cursor);
            c.setPosition(hit.cursor->selectionStart());
            return c;
        }();
        return pattern.arg(start.blockNumber() + 1).arg(start.positionInBlock() + 1);
    };
    QString text;
    switch (hit.nType) {
    case SearchRst::VarCell:
    case SearchRst::TypeCell:
        text = tablePositionText(hit);
        break;
    case SearchRst::TypeText:
        text = lineText(tr("Type ST line: %1 pos: %2"));
        break;
    case SearchRst::VarDeclText:
        // Declaration and code hits return at once and so never get the tab prefix, which is added
        // at the end for the table and type hits that leave the switch by break.
        return lineText(tr("St var code line: %1 pos: %2"));
    case SearchRst::StText:
        return lineText(tr("St code line: %1 pos: %2"));
    case SearchRst::LadderOperand:
    case SearchRst::LadderInstruction:
        if (hit.nSubType == 1)
            return tr("FB type name");
        if (hit.nSubType == 2)
            return tr("FB instance name");
        if (!hit.pElement)
            return QString();
        return QStringLiteral("%1  row: %2 col:%3")
            .arg(hit.pElement->networkLabel())
            .arg(hit.pElement->row + 1)
            .arg(hit.pElement->col + 1);
    case SearchRst::BlockDefinition:
        return tr("%1 definition").arg(hit.strTab.isEmpty() ? QStringLiteral("FB/FC") : hit.strTab);
    default:
        return QString();
    }
    return hit.strTab.isEmpty() ? text : tr("Tab: %1, %2").arg(hit.strTab, text);
}

int FindDockWidget::selectedRow() const
{
    const QList<QTableWidgetItem *> items = m_table->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

// Selects the row and jumps to its hit. The handler ignores its argument and works from the
// selection, so the row must be selected before the call and null is enough as the item.
void FindDockWidget::selectRow(int row)
{
    m_table->clearSelection();
    m_table->selectRow(row);
    on_tableWidget_itemDoubleClicked(nullptr);
}

// Commands.

void FindDockWidget::OnSearchAllCmd()
{
    readCmdForm(m_findCmd);
    FillTableWidget(searchProject());
}

void FindDockWidget::OnNextSearchCmd()
{
    readCmdForm(m_findCmd);
    DoSearchNext();
}

void FindDockWidget::OnReplaceSearchAllCmd()
{
    readCmdForm(m_replaceCmd);
    FillTableWidget(searchProject());
}

void FindDockWidget::OnNextReplaceSearchCmd()
{
    readCmdForm(m_replaceCmd);
    DoSearchNext();
}

void FindDockWidget::OnSearchAllText()
{
    readTextFindOptions(false);
    FillTableWidget(searchProject());
}

void FindDockWidget::OnNextSearchText()
{
    readTextFindOptions(false);
    DoSearchNext();
}

void FindDockWidget::OnReplaceSearchAllText()
{
    readTextFindOptions(true);
    FillTableWidget(searchProject());
}

void FindDockWidget::OnNextReplaceSearchText()
{
    readTextFindOptions(true);
    DoSearchNext();
}

namespace {

// Compares what places a hit, along with the pattern that found it, and leaves out the live
// pointers and the cursor. Including the pattern means that a changed search text or case option
// counts as a new result even if it happens to find the same places.
bool sameHit(const SearchRst &a, const SearchRst &b)
{
    return a.nType == b.nType && a.strPath == b.strPath && a.nElementId == b.nElementId &&
           a.nParentRow == b.nParentRow && a.nDataRow == b.nDataRow && a.lstRowPath == b.lstRowPath &&
           a.nCol == b.nCol && a.strTab == b.strTab && a.strSource == b.strSource &&
           a.regExp.pattern() == b.regExp.pattern() && a.regExp.patternOptions() == b.regExp.patternOptions();
}

} // namespace

// Searches the project anew on each press, then compares the result with the rows on display. An
// unchanged result leaves the table alone and with it the selection, from which the next row is
// counted. A changed one refills the table, which clears the selection, so the walk starts again
// at the first row.
void FindDockWidget::DoSearchNext()
{
    const SearchRstList hits = searchProject();
    bool same = hits.size() == m_table->rowCount();
    for (int i = 0; same && i < hits.size(); ++i) {
        const SearchRstPtr shown = hitOfRow(i);
        // A hit listed while its block's editor was put off is compared as it lies in the editor built since.
        if (shown && shown->putOff)
            updateBuffer(shown);
        same = shown && sameHit(*shown, *hits.at(i));
    }
    if (!same)
        FillTableWidget(hits);
    if (m_table->rowCount() == 0)
        return;
    // With no selection selectedRow() is -1, which makes the first row next. With 5 rows and the
    // last selected, 5 % 5 is 0 and the walk wraps to the top. The empty table has returned above,
    // so the division is never by zero.
    const int next = selectedRow() + 1;
    selectRow(next % m_table->rowCount());
}

// Replaces the selected hit, or the first if none is selected, and moves on to the following row.
// The table is not searched again first, so it works on the hits as listed.
void FindDockWidget::OnNextReplaceCmd()
{
    if (m_table->rowCount() == 0)
        return;
    if (selectedRow() < 0)
        m_table->selectRow(0);
    const int r = selectedRow();
    const ReplacePair pair = replaceOneCmd(r, m_replaceCmd->ui->lineEditReplace->text());
    // A pair is an undo stack and the command for it. Pushing runs the command and gives it to the
    // stack; a command without a stack has no owner and is deleted here. Deleting a null command
    // does nothing.
    if (pair.first && pair.second)
        pair.first->push(pair.second);
    else
        delete pair.second;
    // Read again because the selection may have changed during the push; the row worked on serves
    // as the fallback when nothing is selected any more.
    const int now = selectedRow();
    selectRow(((now >= 0 ? now : r) + 1) % m_table->rowCount());
}

void FindDockWidget::OnNextReplaceText()
{
    if (m_table->rowCount() == 0)
        return;
    if (selectedRow() < 0)
        m_table->selectRow(0);
    const int r = selectedRow();
    const QString replacement = m_replaceText->ui->lineEditReplace->text();
    const SearchRstPtr hit = hitOfRow(r);
    // A hit that cannot be replaced is stepped over, so repeated presses still get through the
    // whole table.
    if (!hit || hit->bCannotReplace) {
        selectRow((r + 1) % m_table->rowCount());
        return;
    }
    // Table cells and whole ladder operands are replaced as labels. The rest, such as ST text and
    // the function or instance name within a call box, goes through text replacement.
    const bool label = hit->nType == SearchRst::VarCell || hit->nType == SearchRst::TypeCell ||
                       (hit->nType == SearchRst::LadderOperand && hit->nSubType == 0);
    const ReplacePair pair = label ? replaceOneLabel(r, replacement) : replaceOneText(r, replacement);
    if (pair.first && pair.second)
        pair.first->push(pair.second);
    else
        delete pair.second;
    // Rewrites the row's text without navigating, as the jump to the next row follows below.
    refreshSearchResultRow(r, false);
    const int now = selectedRow();
    selectRow(((now >= 0 ? now : r) + 1) % m_table->rowCount());
}

void FindDockWidget::OnReplaceAllCmd()
{
    // Searches first, so the rows being replaced match what the form asks for now and not an
    // earlier search.
    OnReplaceSearchAllCmd();
    replaceAll(false);
}

void FindDockWidget::OnReplaceAllText()
{
    OnReplaceSearchAllText();
    replaceAll(true);
    // The replacements are in the editors by now, and the object column still shows the texts from
    // before them.
    for (int i = 0; i < m_table->rowCount(); ++i)
        refreshSearchResultRow(i, false);
}

// Works in two phases. First a command is built for each replaceable row without being pushed,
// with m_collectingSwaps set so that the helpers know several commands are being gathered. Then
// all are pushed together by pushGroups(). Because nothing has run in between, a later command
// touching the same cell has to build on the pending copy of the earlier one, see
// updateRstElement().
void FindDockWidget::replaceAll(bool text)
{
    const QString replacement =
        text ? m_replaceText->ui->lineEditReplace->text() : m_replaceCmd->ui->lineEditReplace->text();
    QList<ReplacePair> pairs;
    m_collectingSwaps = true;
    for (const int i : replaceAllOrder(text)) {
        ReplacePair pair;
        if (!text) {
            pair = replaceOneCmd(i, replacement);
        } else {
            const SearchRstPtr hit = hitOfRow(i);
            if (!hit || hit->bCannotReplace)
                continue;
            const bool label = hit->nType == SearchRst::VarCell || hit->nType == SearchRst::TypeCell ||
                               (hit->nType == SearchRst::LadderOperand && hit->nSubType == 0);
            pair = label ? replaceOneLabel(i, replacement) : replaceOneText(i, replacement);
        }
        if (pair.first && pair.second)
            pairs.append(pair);
        else
            delete pair.second;
    }
    m_collectingSwaps = false;
    // The pending entries describe replacements that have been built but not run. They are dropped
    // before the push, so that a later lookup takes the cells in the networks as they are and does
    // not follow a chain left over from this run.
    m_pendingCopies.clear();
    m_pendingScenes.clear();
    m_pendingNames.clear();
    m_pendingRenames.clear();
    pushGroups(pairs);
}

// Rows of table, ladder, table, text give the order 0, 2, 1, 3: the tables come first and each
// part keeps its own order. For instructions no row counts as a table, so the order is that of the
// display.
QList<int> FindDockWidget::replaceAllOrder(bool text) const
{
    QList<int> tables;
    QList<int> others;
    for (int i = 0; i < m_table->rowCount(); ++i) {
        const SearchRstPtr hit = hitOfRow(i);
        const bool table = text && hit && (hit->nType == SearchRst::VarCell || hit->nType == SearchRst::TypeCell);
        (table ? tables : others).append(i);
    }
    // Table cells take their new text as their command is built; the call box
    // pins checked afterwards then find the variables under their new names.
    return tables + others;
}

namespace {

// One Replace All is one change of the user's, however many editors it
// touched: each editor's stack gets a step, and undoing or redoing any of
// them takes the others along.
struct ReplaceAllLink
{
    // One editor's share in the change. The guarded stack pointer becomes null when the stack is
    // destroyed, and the command is set to null by its destructor, so a step that no longer exists
    // is skipped instead of being followed.
    struct Step
    {
        QPointer<QUndoStack> stack;
        const QUndoCommand *command = nullptr;
        int laterUndone = 0; // the stack's later steps undone before it, to be redone after it
    };
    QList<Step> steps;
    bool moving = true; // no step follows another while they are being pushed
};

// The group of one editor's commands, tied to the groups of the same Replace All on other stacks.
// It undoes or redoes its own part first and then moves the other stacks along. Those run their
// own groups through this same class, and the shared moving flag stops them from following back.
class LinkedReplaceAll : public GroupCmds
{
public:
    LinkedReplaceAll(const QList<QUndoCommand *> &children, std::shared_ptr<ReplaceAllLink> link)
        : GroupCmds(children)
        , m_link(std::move(link))
    {
    }
    ~LinkedReplaceAll() override
    {
        // An undo stack deletes commands, for example when a new change discards the undone ones.
        // Clearing the entry keeps the remaining groups from searching for an address that may by
        // then belong to another command.
        for (auto &step : m_link->steps) {
            if (step.command == this)
                step.command = nullptr;
        }
    }
    void undo() override
    {
        GroupCmds::undo();
        follow(false);
    }
    void redo() override
    {
        GroupCmds::redo();
        follow(true);
    }

private:
    // Another stack's later steps are undone before its part of the
    // replacement, so each editor's history stays in order; redo brings them back.
    void follow(bool redo)
    {
        if (m_link->moving)
            return;
        m_link->moving = true;
        for (auto &step : m_link->steps) {
            QUndoStack *stack = step.stack;
            if (!stack || !step.command || step.command == this)
                continue;
            // The position is looked up anew each time, since it can shift within the stack. A
            // command the stack does not hold at its top level leaves that stack untouched.
            int at = -1;
            for (int i = 0; i < stack->count(); ++i) {
                if (stack->command(i) == step.command)
                    at = i;
            }
            if (at < 0)
                continue;
            if (redo) {
                // With the group at position 3 and two later steps remembered, the redo runs until
                // the index is 6: the group itself and both steps. The limit on the count covers a
                // stack that has fewer steps by now.
                const int until = std::min(at + 1 + step.laterUndone, stack->count());
                while (stack->index() < until && stack->canRedo())
                    stack->redo();
                step.laterUndone = 0;
            } else {
                // The index is the number of commands done. At index 6 with the group at position
                // 3, 6 - 3 - 1 gives 2 later steps, and the loop undoes positions 5, 4 and 3. If
                // the group is already undone, the result is held at 0 and the loop does nothing.
                step.laterUndone = std::max(0, stack->index() - at - 1);
                // canUndo() also ends the loop when the stack refuses to move; without it the
                // index would stay above the target forever.
                while (stack->index() > at && stack->canUndo())
                    stack->undo();
            }
        }
        m_link->moving = false;
    }

    // Held jointly by the groups of one Replace All, so it lives until the last of them is
    // deleted, whichever stack that is on.
    std::shared_ptr<ReplaceAllLink> m_link;
};

} // namespace

// Sorts the commands by stack and pushes one group on each: pairs for stacks A, B, A become a
// group of two on A and a group of one on B. The separate list keeps the stacks in order of first
// appearance, which the hash does not. No pairs means nothing is pushed and no undo step appears.
void FindDockWidget::pushGroups(const QList<ReplacePair> &pairs)
{
    QList<QUndoStack *> stacks;
    QHash<QUndoStack *, QList<QUndoCommand *>> commands;
    for (const ReplacePair &pair : pairs) {
        if (!commands.contains(pair.first))
            stacks.append(pair.first);
        commands[pair.first].append(pair.second);
    }
    auto link = std::make_shared<ReplaceAllLink>();
    for (QUndoStack *stack : stacks) {
        auto *group = new LinkedReplaceAll(commands.value(stack), link);
        group->setText(tr("Replace All"));
        // push() runs redo() at once. The link still counts as moving at that time, so the groups
        // pushed earlier are not redone; following begins once all are in place.
        link->steps.append({stack, group, 0});
        stack->push(group);
    }
    link->moving = false;
}

// Navigation and refresh.

void FindDockWidget::sltRefresh(int nRow)
{
    refreshSearchResultRow(nRow, true);
}

// Looks the hit up again and rewrites its object text, leaving the other columns as they are. With
// bNavigate it also selects the row by the number stored in the hit and jumps there. An unknown
// row is ignored.
void FindDockWidget::refreshSearchResultRow(int nRow, bool bNavigate)
{
    QTableWidgetItem *item = nRow >= 0 && nRow < m_table->rowCount() ? m_table->item(nRow, 0) : nullptr;
    if (!item)
        return;
    const SearchRstPtr hit = item->data(Qt::UserRole).value<std::shared_ptr<SearchRst>>();
    if (!hit)
        return;
    updateBuffer(hit);
    item->setText(objectText(*hit));
    if (bNavigate) {
        m_table->clearSelection();
        m_table->selectRow(hit->nTableRow);
        on_tableWidget_itemDoubleClicked(nullptr);
    }
}

namespace {

// Selects the hit's range in the editor and scrolls to it. The range is carried over as positions
// into a cursor of the editor's own document, because the hit's cursor may come from a different
// one. An empty selection leaves the editor and the focus as they were.
void cursorInEditor(QPlainTextEdit *editor, const QTextCursor &hit)
{
    const int start = hit.selectionStart();
    const int end = hit.selectionEnd();
    if (!editor || !editor->document() || start < 0 || start >= end || editor->document()->characterCount() < end)
        return;
    QTextCursor cursor(editor->document());
    cursor.setPosition(start);
    // Keeping the anchor at the start makes this a selection; the cursor itself ends up behind the
    // hit.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    editor->setFocus(Qt::OtherFocusReason);
}

} // namespace

// Jumps to the selected hit; it is also called directly by selectRow() and by a refresh, hence the
// unused item.
void FindDockWidget::on_tableWidget_itemDoubleClicked(QTableWidgetItem *)
{
    const SearchRstPtr hit = hitOfRow(selectedRow());
    if (!hit)
        return;
    // The order matters: a block whose editor was put off is built first, and only then can the
    // hit's pointers be looked up in it.
    buildBlockOfHit(hit);
    updateBuffer(hit);
    FrameHost *host = m_project ? FrameHost::of(m_project->mainWindow) : nullptr;
    Framebase *frame = m_project ? m_project->findFrameByFullPath(hit->strPath) : nullptr;
    const auto bringToFront = [host, frame] {
        if (host && frame)
            host->activateFrame(frame, QString());
    };
    // A ladder hit is complete with its cell and returns before the switch. The network is
    // expanded and the cell selected, then the frame comes to the front, and scrolling to the cell
    // comes last, when the editor is the one on display.
    if (Element *cell = hit->pElement) {
        LDEditbaseForm *network = networkShowing(cell);
        ldeditsForm *editor = network ? network->programEditor() : nullptr;
        if (!network || !editor)
            return;
        network->setExpanded(true);
        editor->selectNetworkCell(network, cell->row, cell->col, true);
        bringToFront();
        editor->ensureNetworkRectVisible(network, cell->gridRect().toRect());
        return;
    }
    auto *program = qobject_cast<ProgramEditorFrame *>(frame);
    switch (hit->nType) {
    case SearchRst::VarDeclText:
        if (hit->pVarText && hit->cursor && program) {
            bringToFront();
            // The declaration panel can show another page than its text, so that page is opened
            // before the cursor is placed and the focus set.
            if (FBVarEditForm *panel = blockVarPanel(program))
                panel->showTextPage();
            cursorInEditor(hit->pVarText, *hit->cursor);
        }
        break;
    case SearchRst::VarCell:
    case SearchRst::TypeCell:
    case SearchRst::TypeText:
        // The table code finds the view on its own and calls back for text hits; the lambda merely
        // swaps the arguments into the order cursorInEditor() takes.
        showTableHit(*hit, [](const QTextCursor &cursor, QPlainTextEdit *editor) { cursorInEditor(editor, cursor); });
        break;
    case SearchRst::StText:
        if (hit->pStEditor && hit->cursor) {
            bringToFront();
            cursorInEditor(hit->pStEditor->editForm(), *hit->cursor);
        }
        break;
    case SearchRst::BlockDefinition:
        bringToFront();
        break;
    default:
        break;
    }
}

// Looks up a hit's live pointers again from what it stores permanently, such as its path and
// element id. Call it before using those pointers. A block definition has none and is found by its
// path alone, so it falls to the default.
void FindDockWidget::updateBuffer(const std::shared_ptr<SearchRst> &rst)
{
    if (!rst)
        return;
    switch (rst->nType) {
    case SearchRst::VarCell:
        return updateTableVarForm(rst);
    case SearchRst::TypeCell:
        return updateTypeDefGridForm(rst);
    case SearchRst::TypeText:
        return updateTypeDefStForm(rst);
    case SearchRst::VarDeclText:
        return updateStEditVarFrom(rst);
    case SearchRst::StText:
        return updateStProgramFrom(rst);
    case SearchRst::LadderOperand:
    case SearchRst::LadderInstruction:
        return updateRstElement(rst);
    default:
        return;
    }
}

// Null if the path leads to no frame or to one that is not a program editor, so a hit in a block
// that was closed or removed loses its pointers in the callers below.
ProgramEditorFrame *FindDockWidget::openBlockOf(const SearchRst &rst) const
{
    Framebase *frame = m_project ? m_project->findFrameByFullPath(rst.strPath) : nullptr;
    auto *program = qobject_cast<ProgramEditorFrame *>(frame);
    // A protected block shows nothing of its content.
    return program && !program->isPasswordProtected() ? program : nullptr;
}

void FindDockWidget::updateRstElement(const std::shared_ptr<SearchRst> &rst)
{
    if (!rst)
        return;
    // Cleared first, so a cell that is no longer found leaves null and not the pointer from the
    // last lookup.
    rst->pElement = nullptr;
    ProgramEditorFrame *program = openBlockOf(*rst);
    auto *ladder = program ? dynamic_cast<ldeditsForm *>(program->editor()) : nullptr;
    if (!ladder)
        return;
    for (LDEditbaseForm *network : ladder->networkList()) {
        if (Element *cell = network->network()->cells().elementById(rst->nElementId)) {
            // While Replace All gathers commands, a cell that already has a replacement stands for
            // its newest copy. If a first hit turned c into c1 and a second c1 into c2, a third
            // hit on the same cell must start from c2, or the first two changes would be lost.
            while (Element *copy = m_pendingCopies.value(cell))
                cell = copy;
            rst->pElement = cell;
            return;
        }
    }
}

void FindDockWidget::updateStEditVarFrom(const std::shared_ptr<SearchRst> &rst)
{
    if (!rst)
        return;
    rst->pVarText = nullptr;
    // A put-off hit goes on with no editor pointer; isShownInTable() and objectText() then work
    // from its putOff data and cursor.
    if (keepsPutOffHit(*rst))
        return;
    FBVarEditForm *panel = blockVarPanel(openBlockOf(*rst));
    QPlainTextEdit *text = panel ? static_cast<QPlainTextEdit *>(panel->textForm()) : nullptr;
    // A text search accepts the declaration text whichever page is open. Any other search takes it
    // only while the text page is the current one.
    if (text && (isTextFind() || panel->currentEditWidget() == static_cast<QWidget *>(text)))
        rst->pVarText = text;
}

void FindDockWidget::updateStProgramFrom(const std::shared_ptr<SearchRst> &rst)
{
    if (!rst)
        return;
    rst->pStEditor = nullptr;
    if (keepsPutOffHit(*rst))
        return;
    ProgramEditorFrame *program = openBlockOf(*rst);
    auto *st = program ? dynamic_cast<StEditor *>(program->editor()) : nullptr;
    if (!st || !st->editForm())
        return;
    // A text search keeps the hit as long as its editor exists. Otherwise the text under the
    // cursor must still match the pattern, so a hit whose text has been edited or replaced loses
    // its editor.
    if (isTextFind() || (rst->cursor && rst->regExp.match(rst->cursor->selectedText()).hasMatch()))
        rst->pStEditor = st;
}
