/*
 * Shows a proposed hardware configuration for review and lets the user confirm it, cancel it or
 * send it back with feedback. The constructor decides from the proposal which sections are needed,
 * reads the module catalogue, builds the pages and only then connects the edit signals to a
 * delayed replan, so filling the tables does not start one. Pages go through addTabPage, which
 * hides whether there are tabs or a single page. The dialog ends as accepted, rejected or with
 * code 2 for further refining, after which feedbackText gives the user's remarks.
 */
#include "HardwareConfigProposalDialog.h"

#include <agent/base/IoKindCatalog.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigDocument.h>
#include <hardware/ops/ProposalVariables.h>
#include <project/PLC_Project.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The result only points at the key and does not copy it, so pass string literals or other text
// that outlives the use.
QLatin1String k(const char *key)
{
    return QLatin1String(key);
}

// Everything shown here comes from the assistant: never let a name carry markup.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Without this the label would guess the format, and a name such as "<b>X0</b>" would be drawn
    // as bold X0 instead of as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace

// The current and the result mappings both start as the proposed mappings, and a negative slot
// limit is raised to 0. The frame may be null, in which case the hardware variable page is left
// out.
HardwareConfigProposalDialog::HardwareConfigProposalDialog(PLC_Project *plc, Hardwareconfig *frame,
                                                           const QJsonArray &existingSlots,
                                                           const QJsonArray &proposedSlotChanges, int maxSlots,
                                                           const QJsonArray & /*satisfiedByExisting*/,
                                                           const QJsonArray &requirementMappings,
                                                           const QJsonArray &skippedRequirements, QWidget *parent,
                                                           const QJsonObject &requestArgs,
                                                           const QJsonObject &proposeResult)
    : QDialog(parent)
    , m_hardwareconfig(frame)
    , m_existingSlots(existingSlots)
    , m_proposedSlotChanges(proposedSlotChanges)
    , m_skippedRequirements(skippedRequirements)
    , m_currentMappings(requirementMappings)
    , m_resultMappings(requirementMappings)
    , m_maxSlots(std::max(0, maxSlots))
    , m_requestArgs(requestArgs)
    , m_proposeResult(proposeResult)
{
    // Loaded before the pages are built because the hardware variable table is filled with these
    // kinds further down.
    m_ioKindIds = IoKindCatalog::instance().ids();
    const QJsonArray requestUserVariables = requestArgs.value(k("user-variables")).toArray();
    m_requestUserVariables = userVariableRows(requestUserVariables, requirementMappings);

    // One slot change, mapping or skipped requirement is enough, so a proposal whose requirements
    // were all skipped still gets its hardware page.
    const bool hardwareSection = !proposedSlotChanges.isEmpty() || !requirementMappings.isEmpty()
        || !skippedRequirements.isEmpty();
    const bool hardwareVariableSection = frame && hardwareSection;
    // The raw array is tested beside the derived rows, so a request that carries user variables
    // gets the page even when no row came out of it. Any hardware content opens the page as well,
    // which gives the user a place to add variables.
    const bool userVariableSection = !m_requestUserVariables.isEmpty() || !requestUserVariables.isEmpty() || hardwareSection;
    // Converting moves a variable between the two tables, so the convert buttons are offered only
    // when both exist.
    const bool conversion = hardwareVariableSection && userVariableSection;
    // Tabs need at least two pages. User variables alone give 0 + 0 + 1 = 1 and no tabs; hardware
    // content without a frame gives 1 + 0 + 1 = 2, and with a frame 3.
    const bool tabs = int(hardwareSection) + int(hardwareVariableSection) + int(userVariableSection) > 1;

    setWindowTitle(tr("Hardware Configuration Proposal"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumSize(900, 580);
    // The selectors go by object name, so the names set on the header frame and its two labels
    // below must stay the same as here or the styling is lost.
    setStyleSheet(QStringLiteral(
        "QDialog { background-color: #F5F5F5; }QFrame#hwProposalHeader {  background: #004098; border: 1px solid "
        "#B0C4DE; border-radius: 4px;}QLabel#hwProposalTitle {  color: #FFFFFF; font-size: 13px; font-weight: bold; "
        "background: transparent;}QLabel#hwProposalSubtitle {  color: rgba(255, 255, 255, 0.88); font-size: 11px; "
        "background: transparent;}"));

    // The type of each named module is kept for lookup, and modules whose type contains "Extend"
    // in any case also go into the expansion list. Entries with a blank name are dropped, and a
    // name listed twice is offered once.
    const QJsonObject catalog = HardwareCatalogUtil::listModules(plc);
    for (const QJsonValue &value : catalog.value(k("modules")).toArray()) {
        const QJsonObject module = value.toObject();
        const QString name = module.value(k("name")).toString().trimmed();
        const QString type = module.value(k("module_type")).toString().trimmed();
        if (name.isEmpty())
            continue;
        m_moduleTypes.insert(name, type);
        if (type.contains(QLatin1String("Extend"), Qt::CaseInsensitive) && !m_expansionModules.contains(name))
            m_expansionModules.append(name);
    }
    // Sorted without regard to case, so "a2" comes before "B1" instead of after all upper-case
    // names.
    std::sort(m_expansionModules.begin(), m_expansionModules.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_plcFamily = plc ? plc->family : QString();

    // Done before the slot tree is built, since the tree's legend has a mark for channels reserved
    // by the pulse wizard.
    loadPulseWizardAddresses();

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(16, 16, 16, 12);
    mainLayout->setSpacing(10);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("hwProposalHeader"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 8, 12, 8);
    headerLayout->setSpacing(2);
    QLabel *title = plainLabel(tr("Hardware Configuration Proposal"), header);
    title->setObjectName(QStringLiteral("hwProposalTitle"));
    QLabel *subtitle = plainLabel(tr("Review slot modules and IO channel assignments before confirming"), header);
    subtitle->setObjectName(QStringLiteral("hwProposalSubtitle"));
    subtitle->setWordWrap(true);
    headerLayout->addWidget(title);
    headerLayout->addWidget(subtitle);
    // The header has to stay the first item of this layout: showAuditWarning inserts its banner at
    // index 1, counting on the header at index 0.
    mainLayout->addWidget(header);

    // The tab widget must exist before the first addTabPage call, which looks at m_sectionTabs to
    // choose between a new tab and the dialog's own layout.
    if (tabs) {
        m_sectionTabs = new QTabWidget(this);
        m_sectionTabs->setObjectName(QStringLiteral("sectionTabs"));
        mainLayout->addWidget(m_sectionTabs, 1);
    }

    if (hardwareSection) {
        QVBoxLayout *page = nullptr;
        addTabPage(mainLayout, tr("Hardware Configuration"), &page);
        // An empty text and a null handler leave out the third button, so this row needs only two
        // object names.
        makeVariableButtonRow(page, tr("Add Slot"), &HardwareConfigProposalDialog::onAddSlot, tr("Delete Slot"),
                              &HardwareConfigProposalDialog::onDeleteSlot, QString(), nullptr,
                              {QStringLiteral("addSlotButton"), QStringLiteral("deleteSlotButton")});
        m_slotTree = new QTreeWidget(this);
        m_slotTree->setObjectName(QStringLiteral("slotTree"));
        m_slotTree->setColumnCount(3);
        m_slotTree->setHeaderLabels({tr("Slot/Channel"), tr("Variable Name"), tr("IO Type")});
        m_slotTree->setAlternatingRowColors(false);
        m_slotTree->setRootIsDecorated(true);
        m_slotTree->setUniformRowHeights(false);
        m_slotTree->setSelectionMode(QAbstractItemView::SingleSelection);
        // Switches off the tree's built-in cell editing, so a double click on a cell opens no text
        // editor.
        m_slotTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_slotTree->header()->setStretchLastSection(true);
        m_slotTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        // The variable name column can be dragged and starts 160 pixels wide; the first and last
        // columns follow their contents.
        m_slotTree->header()->setSectionResizeMode(1, QHeaderView::Interactive);
        m_slotTree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        m_slotTree->setColumnWidth(1, 160);
        page->addWidget(m_slotTree, 1);
        QLabel *legend = plainLabel(tr("Legend: light green=new binding; white=spare; light yellow=occupied; (Pulse "
                                       "Wizard)=reserved by pulse wizard; red=unsupported or unassigned"),
                                    this);
        legend->setObjectName(QStringLiteral("slotLegend"));
        legend->setWordWrap(true);
        QFont italic = legend->font();
        italic.setItalic(true);
        legend->setFont(italic);
        legend->setStyleSheet(QStringLiteral("color: black;"));
        page->addWidget(legend);
        rebuildSlotTree();
    }

    if (hardwareVariableSection) {
        QVBoxLayout *page = nullptr;
        addTabPage(mainLayout, tr("Hardware Variables"), &page);
        // The third object name is passed even without conversion; it is simply not used when the
        // button is left out.
        makeVariableButtonRow(page, tr("Add Hardware Variable"), &HardwareConfigProposalDialog::onAddHardwareVariable,
                              tr("Remove Selected"), &HardwareConfigProposalDialog::onRemoveHardwareVariables,
                              conversion ? tr("Convert to User Variable") : QString(),
                              conversion ? &HardwareConfigProposalDialog::onConvertToUserVariable : nullptr,
                              {QStringLiteral("addHardwareVariableButton"), QStringLiteral("removeHardwareVariablesButton"),
                               QStringLiteral("convertToUserVariableButton")});
        m_hardwareVariableTable = new QTableWidget(this);
        m_hardwareVariableTable->setObjectName(QStringLiteral("hardwareVariableTable"));
        page->addWidget(m_hardwareVariableTable, 1);
        // Filled before cellChanged is connected below, so writing the initial rows does not count
        // as an edit.
        fillHardwareVariableTable(m_hardwareVariableTable, hardwareVariableRows(m_currentMappings), m_ioKindIds,
                                  m_hardwareNameColumnWidth);
    }

    if (userVariableSection) {
        QVBoxLayout *page = nullptr;
        addTabPage(mainLayout, tr("User Variables"), &page);
        makeVariableButtonRow(page, tr("Add User Variable"), &HardwareConfigProposalDialog::onAddUserVariable,
                              tr("Remove Selected"), &HardwareConfigProposalDialog::onRemoveUserVariables,
                              conversion ? tr("Convert to Hardware Variable") : QString(),
                              conversion ? &HardwareConfigProposalDialog::onConvertToHardwareVariable : nullptr,
                              {QStringLiteral("addUserVariableButton"), QStringLiteral("removeUserVariablesButton"),
                               QStringLiteral("convertToHardwareVariableButton")});
        m_userVariableTable = new QTableWidget(this);
        m_userVariableTable->setObjectName(QStringLiteral("userVariableTable"));
        page->addWidget(m_userVariableTable, 1);
        fillUserVariableTable(m_userVariableTable, m_requestUserVariables, m_userNameColumnWidth);
    }

    // Reached when the proposal holds neither hardware content nor user variables. The label takes
    // the stretch the pages would have had, which keeps the feedback field and the buttons at the
    // bottom.
    if (!hardwareSection && !hardwareVariableSection && !userVariableSection) {
        QLabel *empty = plainLabel(tr("This proposal has no hardware configuration changes and no user variables."), this);
        empty->setObjectName(QStringLiteral("emptyProposalLabel"));
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        mainLayout->addWidget(empty, 1);
    }

    ensureMergeCache();

    // One shot with a 300 ms delay: starting it again while it runs restarts the wait, so a burst
    // of edits ends in one replanProposal call after the last of them.
    m_replanTimer = new QTimer(this);
    m_replanTimer->setObjectName(QStringLiteral("replanTimer"));
    m_replanTimer->setSingleShot(true);
    m_replanTimer->setInterval(300);
    connect(m_replanTimer, &QTimer::timeout, this, &HardwareConfigProposalDialog::replanProposal);

    if (m_hardwareVariableTable) {
        // The flag keeps the connection from being made twice; a second one would call
        // scheduleReplan twice for each changed cell.
        if (!m_hardwareTableWatched) {
            connect(m_hardwareVariableTable, &QTableWidget::cellChanged, this, &HardwareConfigProposalDialog::scheduleReplan);
            m_hardwareTableWatched = true;
        }
        // cellChanged reports changes of table items, not of widgets placed in cells, so the kind
        // selectors are wired separately.
        rewireHardwareKindSelectors();
    }
    // Runs in every case, also when the proposal has no slot page and no tree was created above.
    rewireSlotModuleSelectors();

    mainLayout->addWidget(plainLabel(tr("Feedback for AI (optional)"), this));
    m_feedbackEdit = new QPlainTextEdit(this);
    m_feedbackEdit->setObjectName(QStringLiteral("feedbackEdit"));
    m_feedbackEdit->setPlaceholderText(
        tr("What is wrong or missing? For example: left limit should be X10, or an emergency-stop DI is missing."));
    m_feedbackEdit->setFixedHeight(64);
    // Tab moves on to the buttons instead of putting a tab character into the feedback.
    m_feedbackEdit->setTabChangesFocus(true);
    mainLayout->addWidget(m_feedbackEdit);

    auto *buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("proposalButtons"));
    QPushButton *confirm = buttons->addButton(tr("Confirm"), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    // Makes Enter confirm the proposal; the buttons in the page rows give up auto-default so that
    // they do not take this over.
    confirm->setDefault(true);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Buttons with the action role emit neither accepted() nor rejected(), so this one and the
    // request button are connected on their own below.
    QPushButton *refine = buttons->addButton(tr("Continue Refining"), QDialogButtonBox::ActionRole);
    refine->setObjectName(QStringLiteral("continueRefiningButton"));
    QPushButton *request = buttons->addButton(tr("View Request"), QDialogButtonBox::ActionRole);
    request->setObjectName(QStringLiteral("viewRequestButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &HardwareConfigProposalDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &HardwareConfigProposalDialog::reject);
    connect(refine, &QPushButton::clicked, this, &HardwareConfigProposalDialog::onContinueRefining);
    connect(request, &QPushButton::clicked, this, &HardwareConfigProposalDialog::showRequestJson);
    mainLayout->addWidget(buttons);
}

HardwareConfigProposalDialog::~HardwareConfigProposalDialog() = default;

QWidget *HardwareConfigProposalDialog::addTabPage(QVBoxLayout *mainLayout, const QString &title, QVBoxLayout **pageLayout)
{
    // Without tabs the page is the dialog itself and its widgets go straight into the main layout,
    // so the title is not shown. pageLayout must not be null, as it is written in both cases.
    if (!m_sectionTabs) {
        *pageLayout = mainLayout;
        return this;
    }
    auto *page = new QWidget(m_sectionTabs);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_sectionTabs->addTab(page, title);
    *pageLayout = layout;
    return page;
}

void HardwareConfigProposalDialog::makeVariableButtonRow(QVBoxLayout *layout, const QString &addText,
                                                         void (HardwareConfigProposalDialog::*onAdd)(),
                                                         const QString &removeText,
                                                         void (HardwareConfigProposalDialog::*onRemove)(),
                                                         const QString &thirdText,
                                                         void (HardwareConfigProposalDialog::*onThird)(),
                                                         const QStringList &objectNames)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 4);
    // The lambda captures by reference and is used only inside this call. The index chooses the
    // object name, and a list that is too short leaves the button unnamed.
    const auto add = [&](const QString &text, void (HardwareConfigProposalDialog::*handler)(), int index) {
        auto *button = new QPushButton(text, this);
        // Push buttons in a dialog are auto-default by default; left on, a focused row button
        // would take Enter away from Confirm.
        button->setAutoDefault(false);
        if (index < objectNames.size())
            button->setObjectName(objectNames.at(index));
        connect(button, &QPushButton::clicked, this, handler);
        row->addWidget(button, 0, Qt::AlignLeft);
    };
    add(addText, onAdd, 0);
    // An empty text still gives a button here, with the general caption, while the third button is
    // dropped when its text or handler is missing.
    add(removeText.isEmpty() ? tr("Remove Selected") : removeText, onRemove, 1);
    if (!thirdText.isEmpty() && onThird)
        add(thirdText, onThird, 2);
    row->addStretch(1);
    layout->addLayout(row);
}

QJsonObject HardwareConfigProposalDialog::pulseWizard() const
{
    // A result without this key, or with another type under it, gives an empty object, so callers
    // can test isEmpty().
    return m_proposeResult.value(k("pulse_wizard")).toObject();
}

QString HardwareConfigProposalDialog::feedbackText() const
{
    return m_feedbackEdit ? m_feedbackEdit->toPlainText().trimmed() : QString();
}

QMessageBox::StandardButton HardwareConfigProposalDialog::showMessage(int kind, QWidget *parent, const QString &title,
                                                                     const QString &text,
                                                                     QMessageBox::StandardButtons buttons,
                                                                     QMessageBox::StandardButton defaultButton)
{
    ModernMessageBox box(kind, parent, title, text, buttons, defaultButton);
    // Blocks until the box is closed. The answer is read from recordedButton(), not from the
    // return value of exec().
    box.exec();
    return box.recordedButton();
}

QLabel *HardwareConfigProposalDialog::makeAuditBanner(QWidget *parent, const QString &text)
{
    QLabel *banner = plainLabel(text, parent);
    // The style sheet below selects by this name, so the two must be changed together.
    banner->setObjectName(QStringLiteral("hwAuditBypassWarning"));
    banner->setWordWrap(true);
    // Lets the user mark and copy the warning text with the mouse.
    banner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    banner->setStyleSheet(QStringLiteral("QLabel#hwAuditBypassWarning {  background: #FFF4E5; color: #7A4F01;  border: "
                                         "1px solid #E6B84A; border-radius: 4px;  padding: 8px 10px;}"));
    return banner;
}

void HardwareConfigProposalDialog::showAuditWarning(HardwareConfigProposalDialog *dialog, const QString &text)
{
    const QString trimmed = text.trimmed();
    // A null dialog or a layout of another kind gives null here and the call does nothing, as does
    // a blank text.
    auto *layout = dialog ? qobject_cast<QVBoxLayout *>(dialog->layout()) : nullptr;
    if (trimmed.isEmpty() || !layout)
        return;
    // Index 1 is right below the header and above the pages, so the warning shows whichever tab is
    // open. A second warning would land above the first.
    layout->insertWidget(1, makeAuditBanner(dialog, trimmed));
}

void HardwareConfigProposalDialog::onContinueRefining()
{
    // The analysis is stored only when the result has allocation issues; otherwise
    // m_refineAnalysis keeps the value it had.
    if (!m_proposeResult.isEmpty()) {
        const AllocationIssueReport report = analyzeAllocationIssues(m_proposeResult);
        if (report.hasIssues)
            m_refineAnalysis = report.aiText;
    }
    // QDialog uses 0 for rejected and 1 for accepted, so 2 lets the caller tell a wish to refine
    // from both. It is a fixed part of the contract with whoever runs the dialog.
    done(2);
}

void HardwareConfigProposalDialog::showRequestJson()
{
    // A modal viewer on the stack; its widgets are its children and go away with it when exec()
    // returns. The proposal dialog stays open behind it.
    QDialog viewer(this);
    viewer.setObjectName(QStringLiteral("requestJsonDialog"));
    viewer.setWindowTitle(tr("LLM Request JSON"));
    viewer.setMinimumSize(640, 420);
    auto *layout = new QVBoxLayout(&viewer);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(plainLabel(tr("Full request JSON returned by LLM:"), &viewer));
    auto *text = new QPlainTextEdit(&viewer);
    text->setObjectName(QStringLiteral("requestJsonText"));
    text->setReadOnly(true);
    QFont font(QStringLiteral("Consolas"), 10);
    font.setFixedPitch(true);
    // Where Consolas is not installed, the hint asks Qt for another monospaced font, so the
    // indented JSON stays aligned.
    font.setStyleHint(QFont::Monospace);
    text->setFont(font);
    // Falls back to the proposal result when the dialog was opened without request arguments, so
    // the view then shows the result under the same heading.
    const QJsonObject shown = m_requestArgs.isEmpty() ? m_proposeResult : m_requestArgs;
    text->setPlainText(QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Indented)));
    layout->addWidget(text, 1);
    auto *buttons = new QDialogButtonBox(&viewer);
    QPushButton *close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(buttons, &QDialogButtonBox::rejected, &viewer, &QDialog::reject);
    layout->addWidget(buttons);
    viewer.exec();
}
