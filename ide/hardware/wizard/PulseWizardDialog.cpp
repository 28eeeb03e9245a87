#include "PulseWizardDialog.h"

#include <hardware/frame/PulsePortInventory.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char *const styleSheetText = R"(
QDialog { background-color: #F5F5F5; }
QFrame#pulseWizardHeader { background: #004098; border: 1px solid #B0C4DE; border-radius: 4px; }
QLabel#pulseWizardTitle { color: #FFFFFF; font-size: 13px; font-weight: bold; background: transparent; }
QLabel#pulseWizardSubtitle { color: rgba(255, 255, 255, 0.88); font-size: 11px; background: transparent; }
QFrame#pulseWizardResourceBanner { background: #FFF7ED; border: 1px solid #FDBA74; border-radius: 4px; }
QLabel#pulseWizardCapacity { color: #374151; font-size: 12px; background: transparent; }
QLabel#pulseWizardResourceIssue { color: #B91C1C; font-size: 12px; background: transparent; }
QLabel#pulseWizardAxisOverflow { color: #B91C1C; font-size: 13px; font-weight: bold; padding: 4px 2px; }
QPushButton#pulseWizardOkButton:disabled { background: #9CA3AF; color: #F9FAFB; border: 1px solid #9CA3AF; }
QLabel#pulseWizardAxisHeader { color: #333333; font-size: 13px; font-weight: bold; padding: 4px 2px; }
QTabWidget#pulseWizardChannelTabs::pane { background: #FFFFFF; border: 1px solid #D1D5DB; border-radius: 4px; top: -1px; }
QTabWidget#pulseWizardChannelTabs > QTabBar::tab { min-width: 28px; padding: 10px 6px; margin-bottom: 2px;
    background: #EEF2F7; border: 1px solid #D1D5DB; border-right: none; border-top-left-radius: 4px;
    border-bottom-left-radius: 4px; }
QTabWidget#pulseWizardChannelTabs > QTabBar::tab:selected { background: #FFFFFF; color: #004098; font-weight: bold; }
QTabWidget#pulseWizardChannelTabs > QTabBar::tab:hover:!selected { background: #E5E7EB; }
QGroupBox[pulseWizardSection="true"] { font-weight: bold; font-size: 12px; color: #333333; border: 1px solid #D1D5DB;
    border-radius: 4px; margin-top: 10px; padding-top: 14px; background: #FFFFFF; }
QGroupBox[pulseWizardSection="true"]::title { subcontrol-origin: margin; subcontrol-position: top left; padding: 2px 8px;
    margin-left: 8px; color: #333333; background: #FFFFFF; }
QGroupBox[pulseWizardOption="true"] { font-weight: normal; font-size: 12px; color: #333333; border: 1px solid #D1D5DB;
    border-radius: 4px; margin-top: 4px; padding-top: 14px; background: #FAFAFA; }
QGroupBox[pulseWizardOption="true"]::title { subcontrol-origin: margin; subcontrol-position: top left; padding: 2px 8px;
    margin-left: 8px; color: #333333; background: #FAFAFA; }
QLineEdit, QComboBox, QPlainTextEdit { min-height: 28px; padding: 2px 8px; border: 1px solid #D1D5DB; border-radius: 4px;
    background: #FFFFFF; }
QLineEdit:focus, QComboBox:focus, QComboBox:on, QPlainTextEdit:focus { border: 1px solid #A0A0A0; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox:disabled, QLineEdit:disabled { background: #F9FAFB; color: #9CA3AF; }
QScrollArea { background: transparent; border: none; }
QPushButton { min-height: 32px; min-width: 88px; padding: 4px 16px; border-radius: 6px; border: 1px solid #D1D5DB;
    background: #FFFFFF; color: #374151; }
QPushButton:hover { background: #F9FAFB; border-color: #9CA3AF; }
QPushButton#pulseWizardOkButton { background: #004098; color: #FFFFFF; border: 1px solid #003580; font-weight: bold; }
QPushButton#pulseWizardOkButton:hover { background: #003580; }
)";

// Everything shown here may come from the assistant: never rich text.
QLabel *plainLabel(const QString &text, const char *objectName = nullptr)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    return label;
}

QGroupBox *sectionBox(const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setProperty("pulseWizardSection", true);
    return box;
}

QFormLayout *sectionForm(QGroupBox *box)
{
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    form->setContentsMargins(12, 8, 12, 12);
    return form;
}

QVBoxLayout *sectionColumn(QGroupBox *box)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(8);
    return column;
}

void addFormRow(QFormLayout *form, const QString &label, QWidget *field)
{
    form->addRow(plainLabel(label), field);
}

QTabWidget *newChannelTabs()
{
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("pulseWizardChannelTabs"));
    tabs->setTabPosition(QTabWidget::West);
    tabs->setTabShape(QTabWidget::Triangular);
    tabs->setDocumentMode(false);
    tabs->setUsesScrollButtons(true);
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return tabs;
}

QString pageName(const QLineEdit *edit, const char *prefix, int number)
{
    const QString name = edit ? edit->text().trimmed() : QString();
    return name.isEmpty() ? QLatin1String(prefix) + QString::number(number) : name;
}

int currentValue(const QComboBox *combo)
{
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

} // namespace

QList<QPair<QGroupBox *, QComboBox *>> PulseWizardDialog::AxisPage::options() const
{
    return {{dirGroup, dirCombo},           {enableGroup, enableCombo},         {statusGroup, statusCombo},
            {leftLimitGroup, leftLimitCombo}, {rightLimitGroup, rightLimitCombo}, {homeGroup, homeCombo}};
}

QString PulseWizardDialog::CounterPage::wireMode() const
{
    const QString mode = wireModeCombo ? wireModeCombo->currentData().toString() : QString();
    return mode.isEmpty() ? QStringLiteral("single_phase") : mode;
}

QComboBox *PulseWizardDialog::CounterPage::inputCombo(const QString &role) const
{
    if (role == QLatin1String("clock_generator_input"))
        return clockCombo;
    if (role == QLatin1String("direction_input"))
        return directionCombo;
    if (role == QLatin1String("clock_a"))
        return phaseACombo;
    if (role == QLatin1String("clock_b"))
        return phaseBCombo;
    if (role == QLatin1String("trigger_input"))
        return triggerCombo;
    return nullptr;
}

PulseWizardDialog::PulseWizardDialog(const QJsonObject &proposalObject, Hardwareconfig *hardware, QWidget *parent)
    : QDialog(parent), proposal(proposalObject)
{
    pulseMenu = cpuPulseMenu(hardware, QStringLiteral("Pulse_config"));
    counterMenu = cpuPulseMenu(hardware, QStringLiteral("pulsecount_config"));
    axisCapacity = menuChannelCapacity(pulseMenu);
    counterCapacity = menuChannelCapacity(counterMenu);
    existingAxes = existingAxisCount(hardware);
    existingCounters = existingCounterCount(hardware);
    portsInUse = pulsePortsInUse(hardware);
    axisEntries = channelEntries(proposal, PulseKindGroup::Axes);
    counterEntries = channelEntries(proposal, PulseKindGroup::Counters);

    setWindowTitle(tr("High-Speed Pulse Wizard"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumSize(840, 620);
    resize(880, 660);
    setStyleSheet(QString::fromLatin1(styleSheetText));

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(16, 16, 16, 12);
    main->setSpacing(10);

    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("pulseWizardHeader"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 8, 12, 8);
    headerLayout->setSpacing(2);
    headerLayout->addWidget(plainLabel(tr("High-Speed Pulse Configuration Wizard"), "pulseWizardTitle"));
    QLabel *subtitle =
        plainLabel(tr("Configure HSP output axes and HSC counter inputs before general IO assignment"), "pulseWizardSubtitle");
    subtitle->setWordWrap(true);
    headerLayout->addWidget(subtitle);
    main->addWidget(header);

    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("pulseWizardResourceBanner"));
    auto *bannerLayout = new QVBoxLayout(banner);
    bannerLayout->setContentsMargins(12, 8, 12, 8);
    bannerLayout->setSpacing(4);
    capacityLabel = plainLabel(QString(), "pulseWizardCapacity");
    capacityLabel->setWordWrap(true);
    issueLabel = plainLabel(QString(), "pulseWizardResourceIssue");
    issueLabel->setWordWrap(true);
    issueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bannerLayout->addWidget(capacityLabel);
    bannerLayout->addWidget(issueLabel);
    main->addWidget(banner);

    const int axes = qMax(requestedChannelCount(proposal, PulseKindGroup::Axes), 0);
    const int counters = qMax(requestedChannelCount(proposal, PulseKindGroup::Counters), 0);
    if (axes > 0 || counters > 0) {
        outerTabs = new QTabWidget;
        if (axes > 0)
            buildAxisPages(axes);
        if (counters > 0)
            buildCounterPages(counters);
        main->addWidget(outerTabs, 1);
        applyProposal();
        refreshResources();
    }

    main->addWidget(plainLabel(tr("Feedback for AI (optional)")));
    feedbackEdit = new QPlainTextEdit;
    feedbackEdit->setObjectName(QStringLiteral("pulseWizardFeedback"));
    feedbackEdit->setPlaceholderText(
        tr("What is wrong or missing? For example: left limit should be X10, or an emergency-stop DI is missing."));
    feedbackEdit->setFixedHeight(64);
    feedbackEdit->setTabChangesFocus(true);
    main->addWidget(feedbackEdit);

    auto *buttonBar = new QFrame;
    buttonBar->setObjectName(QStringLiteral("pulseWizardButtonBar"));
    auto *barLayout = new QHBoxLayout(buttonBar);
    barLayout->setContentsMargins(0, 4, 0, 0);
    QLabel *next = plainLabel(tr("Next: general IO assignment dialog"));
    next->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px;"));
    barLayout->addWidget(next);
    barLayout->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setText(tr("Confirm and Assign IO"));
    okButton->setObjectName(QStringLiteral("pulseWizardOkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    QPushButton *refine = buttons->addButton(tr("Continue Refining"), QDialogButtonBox::ActionRole);
    refine->setObjectName(QStringLiteral("pulseWizardRefineButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(refine, &QPushButton::clicked, this, [this] { done(2); });
    barLayout->addWidget(buttons);
    main->addWidget(buttonBar);

    updateResourceState();
}

PulseWizardDialog::~PulseWizardDialog()
{
    qDeleteAll(axisPages);
    qDeleteAll(counterPages);
}

QWidget *PulseWizardDialog::addScrollPage(QTabWidget *tabs, const QString &title, QVBoxLayout **content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    *content = new QVBoxLayout(inner);
    (*content)->setContentsMargins(8, 8, 12, 12);
    (*content)->setSpacing(12);
    scroll->setWidget(inner);
    tabs->addTab(scroll, title);
    return scroll;
}

void PulseWizardDialog::buildAxisPages(int count)
{
    QVBoxLayout *content = nullptr;
    if (count == 1) {
        addScrollPage(outerTabs, tr("High-Speed Pulse Output"), &content);
        buildAxisPage(content, 0, true);
        content->addStretch();
    } else {
        axisChannelTabs = newChannelTabs();
        for (int i = 0; i < count; ++i) {
            addScrollPage(axisChannelTabs, tr("Axis %1").arg(i + 1), &content);
            buildAxisPage(content, i, false);
            content->addStretch();
        }
        outerTabs->addTab(axisChannelTabs, tr("High-Speed Pulse Output (%1)").arg(count));
    }
    assignDefaultPulseOutputs();
    refreshResources();
}

void PulseWizardDialog::buildCounterPages(int count)
{
    QVBoxLayout *content = nullptr;
    if (count == 1) {
        addScrollPage(outerTabs, tr("High-Speed Pulse Input"), &content);
        buildCounterPage(content, 0, true);
        content->addStretch();
    } else {
        counterChannelTabs = newChannelTabs();
        for (int i = 0; i < count; ++i) {
            addScrollPage(counterChannelTabs, tr("HSC %1").arg(i + 1), &content);
            buildCounterPage(content, i, false);
            content->addStretch();
        }
        outerTabs->addTab(counterChannelTabs, tr("High-Speed Pulse Input (%1)").arg(count));
    }
    refreshResources();
}

QComboBox *PulseWizardDialog::addPortSelector(const menubase *menu, const QString &role, bool withAutomatic, bool axis)
{
    QComboBox *combo = makePortSelector(this, menu, role, withAutomatic);
    if (!combo)
        return nullptr;
    combo->setObjectName(role);
    (axis ? axisPortCombos : counterPortCombos).append(combo);
    comboRoles.insert(combo, role);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (!refreshSuppressed)
            refreshResources();
    });
    return combo;
}

QGroupBox *PulseWizardDialog::addOptionGroup(QVBoxLayout *layout, const QString &title, const menubase *menu,
                                             const QString &role, QComboBox **combo)
{
    auto *group = new QGroupBox(title);
    group->setObjectName(role + QStringLiteral("Group"));
    group->setCheckable(true);
    group->setChecked(false);
    group->setProperty("pulseWizardOption", true);
    auto *inner = new QVBoxLayout(group);
    inner->setContentsMargins(12, 6, 12, 8);
    *combo = addPortSelector(menu, role, true, menu == pulseMenu && role != QLatin1String("trigger_input"));
    inner->addWidget(*combo);
    layout->addWidget(group);
    connect(group, &QGroupBox::toggled, this, [this] { refreshResources(); });
    return group;
}

void PulseWizardDialog::buildAxisPage(QVBoxLayout *content, int index, bool withHeader)
{
    auto *page = new AxisPage;
    axisPages.append(page);
    if (withHeader) {
        page->headerLabel = plainLabel(tr("Output Axis %1").arg(index + 1), "pulseWizardAxisHeader");
        content->addWidget(page->headerLabel);
    }
    QGroupBox *basic = sectionBox(tr("Basic"));
    QFormLayout *form = sectionForm(basic);
    page->nameEdit = new QLineEdit(QStringLiteral("Axis%1").arg(index + 1));
    page->nameEdit->setObjectName(QStringLiteral("nameEdit"));
    page->nameEdit->setPlaceholderText(tr("e.g. Axis1"));
    addFormRow(form, tr("Axis Name"), page->nameEdit);
    page->pulseOutCombo = addPortSelector(pulseMenu, QStringLiteral("pulse_out"), false, true);
    addFormRow(form, tr("Pulse Output"), page->pulseOutCombo);
    content->addWidget(basic);

    QGroupBox *motion = sectionBox(tr("Motion Signals (Optional)"));
    QVBoxLayout *motionColumn = sectionColumn(motion);
    page->dirGroup = addOptionGroup(motionColumn, tr("Direction Control"), pulseMenu, QStringLiteral("dir_out"), &page->dirCombo);
    page->enableGroup =
        addOptionGroup(motionColumn, tr("Output Enable"), pulseMenu, QStringLiteral("output_Enable"), &page->enableCombo);
    page->statusGroup =
        addOptionGroup(motionColumn, tr("Status Input"), pulseMenu, QStringLiteral("state_Input"), &page->statusCombo);
    content->addWidget(motion);

    QGroupBox *limits = sectionBox(tr("Limits and Home (Optional)"));
    QVBoxLayout *limitColumn = sectionColumn(limits);
    page->leftLimitGroup =
        addOptionGroup(limitColumn, tr("Left Limit"), pulseMenu, QStringLiteral("hw_left_limit"), &page->leftLimitCombo);
    page->rightLimitGroup =
        addOptionGroup(limitColumn, tr("Right Limit"), pulseMenu, QStringLiteral("hw_right_limit"), &page->rightLimitCombo);
    page->homeGroup = addOptionGroup(limitColumn, tr("Home Switch"), pulseMenu, QStringLiteral("home_switch"), &page->homeCombo);
    content->addWidget(limits);

    connect(page->nameEdit, &QLineEdit::textChanged, this, [this] { updateChannelTabs(); });
}

void PulseWizardDialog::buildCounterPage(QVBoxLayout *content, int index, bool withHeader)
{
    auto *page = new CounterPage;
    counterPages.append(page);
    if (withHeader) {
        page->headerLabel = plainLabel(tr("HSC Input %1").arg(index + 1), "pulseWizardAxisHeader");
        content->addWidget(page->headerLabel);
    }
    QGroupBox *basic = sectionBox(tr("Basic"));
    QFormLayout *form = sectionForm(basic);
    page->nameEdit = new QLineEdit(QStringLiteral("HSC%1").arg(index + 1));
    page->nameEdit->setObjectName(QStringLiteral("nameEdit"));
    page->nameEdit->setPlaceholderText(tr("e.g. HSC1"));
    addFormRow(form, tr("Name"), page->nameEdit);
    page->wireModeCombo = new QComboBox;
    page->wireModeCombo->setObjectName(QStringLiteral("wireModeCombo"));
    page->wireModeCombo->setMinimumWidth(220);
    page->wireModeCombo->setSizePolicy(QSizePolicy::Expanding, page->wireModeCombo->sizePolicy().verticalPolicy());
    page->wireModeCombo->addItem(tr("Single Phase"), QStringLiteral("single_phase"));
    page->wireModeCombo->addItem(tr("Single Phase / Direction"), QStringLiteral("single_with_dir"));
    page->wireModeCombo->addItem(tr("A / B"), QStringLiteral("ab"));
    page->wireModeCombo->addItem(tr("A / B / Z"), QStringLiteral("abz"));
    page->wireModeCombo->setCurrentIndex(0);
    addFormRow(form, tr("Wire Mode"), page->wireModeCombo);
    content->addWidget(basic);

    QGroupBox *inputs = sectionBox(tr("Counter Input Ports"));
    QFormLayout *inputForm = sectionForm(inputs);
    page->clockCombo = addPortSelector(counterMenu, QStringLiteral("clock_generator_input"), true, false);
    addFormRow(inputForm, tr("Clock Input"), page->clockCombo);
    page->directionCombo = addPortSelector(counterMenu, QStringLiteral("direction_input"), true, false);
    addFormRow(inputForm, tr("Direction Input"), page->directionCombo);
    page->phaseACombo = addPortSelector(counterMenu, QStringLiteral("clock_a"), true, false);
    addFormRow(inputForm, tr("Phase A"), page->phaseACombo);
    page->phaseBCombo = addPortSelector(counterMenu, QStringLiteral("clock_b"), true, false);
    addFormRow(inputForm, tr("Phase B"), page->phaseBCombo);
    content->addWidget(inputs);

    QGroupBox *trigger = sectionBox(tr("External Trigger (Optional)"));
    auto *triggerColumn = new QVBoxLayout(trigger);
    triggerColumn->setContentsMargins(8, 4, 8, 8);
    page->triggerGroup = addOptionGroup(triggerColumn, tr("External Trigger Input"), counterMenu,
                                        QStringLiteral("trigger_input"), &page->triggerCombo);
    content->addWidget(trigger);

    connect(page->wireModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, page] { updateCounterInputs(page); });
    connect(page->nameEdit, &QLineEdit::textChanged, this, [this] { updateChannelTabs(); });
    updateCounterInputs(page);
}

void PulseWizardDialog::updateCounterInputs(CounterPage *page)
{
    const QStringList used = counterInputRoles(page->wireMode());
    for (const QString &role : {QStringLiteral("clock_generator_input"), QStringLiteral("direction_input"),
                                QStringLiteral("clock_a"), QStringLiteral("clock_b")}) {
        if (QComboBox *combo = page->inputCombo(role))
            combo->setEnabled(used.contains(role));
    }
    refreshResources();
}

void PulseWizardDialog::applyProposal()
{
    refreshSuppressed = true;
    for (int i = 0; i < axisPages.size() && i < axisEntries.size(); ++i) {
        AxisPage *page = axisPages.at(i);
        const QJsonObject entry = axisEntries.at(i).toObject();
        const QString name = entry.value(QStringLiteral("name")).toString().trimmed();
        if (!name.isEmpty())
            page->nameEdit->setText(name);
        const PortIntent pulse = readPortIntent(entry, QStringLiteral("pulse_out"));
        if (pulse.given && !pulse.port.isEmpty())
            selectPortByLabel(page->pulseOutCombo, pulse.port);
        const auto options = page->options();
        for (int r = 0; r < optionalAxisRoles().size(); ++r) {
            const PortIntent intent = readPortIntent(entry, optionalAxisRoles().at(r));
            if (!intent.given)
                continue;
            options.at(r).first->setChecked(true);
            if (!intent.port.isEmpty())
                selectPortByLabel(options.at(r).second, intent.port);
        }
    }
    for (int i = 0; i < counterPages.size() && i < counterEntries.size(); ++i) {
        CounterPage *page = counterPages.at(i);
        const QJsonObject entry = counterEntries.at(i).toObject();
        const QString name = entry.value(QStringLiteral("name")).toString().trimmed();
        if (!name.isEmpty())
            page->nameEdit->setText(name);
        const QString mode = entry.value(QStringLiteral("wire_mode")).toString().trimmed().toLower();
        const int modeIndex = mode.isEmpty() ? -1 : page->wireModeCombo->findData(mode);
        if (modeIndex >= 0)
            page->wireModeCombo->setCurrentIndex(modeIndex);
        for (const QString &role : {QStringLiteral("clock_generator_input"), QStringLiteral("direction_input"),
                                    QStringLiteral("clock_a"), QStringLiteral("clock_b")}) {
            const PortIntent intent = readPortIntent(entry, role);
            if (intent.given && !intent.port.isEmpty())
                selectPortByLabel(page->inputCombo(role), intent.port);
        }
        const PortIntent trigger = readPortIntent(entry, QStringLiteral("trigger_input"));
        if (trigger.given) {
            page->triggerGroup->setChecked(true);
            if (!trigger.port.isEmpty())
                selectPortByLabel(page->triggerCombo, trigger.port);
        }
    }
    refreshSuppressed = false;
}

void PulseWizardDialog::assignDefaultPulseOutputs()
{
    QSet<QString> working = portsInUse;
    const QList<PortOption> options = menuPortOptions(pulseMenu, QStringLiteral("pulse_out"), false);
    for (int d = 0; d < axisPages.size() && d < remainingAxes(); ++d) {
        for (const PortOption &option : options) {
            const QString key = option.text.trimmed().toUpper();
            if (key.isEmpty() || working.contains(key))
                continue;
            QComboBox *combo = axisPages.at(d)->pulseOutCombo;
            const int index = combo ? combo->findData(option.value) : -1;
            if (index >= 0)
                combo->setCurrentIndex(index);
            working.insert(key);
            break;
        }
    }
}

int PulseWizardDialog::remainingAxes() const
{
    return qMax(axisCapacity - existingAxes, 0);
}

int PulseWizardDialog::remainingCounters() const
{
    return qMax(counterCapacity - existingCounters, 0);
}

bool PulseWizardDialog::isActivePortField(QComboBox *combo) const
{
    if (!combo || !combo->isEnabled())
        return false;
    for (int i = 0; i < axisPages.size(); ++i) {
        const AxisPage *page = axisPages.at(i);
        if (combo == page->pulseOutCombo)
            return i < remainingAxes();
        for (const auto &option : page->options()) {
            if (combo == option.second)
                return i < remainingAxes() && option.first && option.first->isChecked();
        }
    }
    for (int i = 0; i < counterPages.size(); ++i) {
        const CounterPage *page = counterPages.at(i);
        if (combo == page->triggerCombo)
            return i < remainingCounters() && page->triggerGroup && page->triggerGroup->isChecked();
        for (const QString &role : counterInputRoles(page->wireMode())) {
            if (combo == page->inputCombo(role))
                return i < remainingCounters();
        }
        if (combo == page->clockCombo || combo == page->directionCombo || combo == page->phaseACombo
            || combo == page->phaseBCombo)
            return false;
    }
    return false;
}

void PulseWizardDialog::updateChannelTabs()
{
    const auto renew = [](QTabWidget *tabs, int index, const QString &text, bool allocatable) {
        if (!tabs || index >= tabs->count())
            return;
        tabs->setTabText(index, text);
        tabs->setTabToolTip(index, allocatable ? QString() : tr("cannot allocate"));
        tabs->tabBar()->setTabTextColor(index, QColor(allocatable ? "#374151" : "#B91C1C"));
    };
    for (int i = 0; i < axisPages.size(); ++i) {
        const QString name = axisPages.at(i)->nameEdit->text().trimmed();
        renew(axisChannelTabs, i, name.isEmpty() ? tr("Axis %1").arg(i + 1) : name, i < remainingAxes());
    }
    for (int i = 0; i < counterPages.size(); ++i) {
        const QString name = counterPages.at(i)->nameEdit->text().trimmed();
        renew(counterChannelTabs, i, name.isEmpty() ? tr("HSC %1").arg(i + 1) : name, i < remainingCounters());
    }
}

QSet<QString> PulseWizardDialog::takenPorts() const
{
    QSet<QString> taken = portsInUse;
    for (const QList<QComboBox *> *list : {&axisPortCombos, &counterPortCombos}) {
        for (QComboBox *combo : *list) {
            if (!isActivePortField(combo) || currentValue(combo) == 0)
                continue;
            const QString key = combo->currentText().trimmed().toUpper();
            if (!key.isEmpty())
                taken.insert(key);
        }
    }
    return taken;
}

QJsonObject PulseWizardDialog::portObject(QComboBox *combo, const menubase *menu, QSet<QString> *taken) const
{
    QJsonObject port;
    PortOption chosen;
    if (currentValue(combo) != 0)
        chosen = {combo->currentText(), currentValue(combo)};
    else
        chosen = pickFreePort(menu, comboRoles.value(combo), *taken);
    if (chosen.value == 0)
        return port;
    port.insert(QStringLiteral("port_label"), chosen.text);
    port.insert(QStringLiteral("port_value"), chosen.value);
    const QString key = chosen.text.trimmed().toUpper();
    if (!key.isEmpty())
        taken->insert(key);
    return port;
}

namespace {

QJsonObject enabledPort(bool enabled, const QJsonObject &port)
{
    QJsonObject object = port;
    object.insert(QStringLiteral("enabled"), enabled);
    return object;
}

} // namespace

QJsonObject PulseWizardDialog::axisOutput(int index, bool accepted, QSet<QString> *taken) const
{
    const AxisPage *page = axisPages.at(index);
    QJsonObject output{{QStringLiteral("name"), pageName(page->nameEdit, "Axis", index + 1)},
                       {QStringLiteral("channel"), index + 1},
                       {QStringLiteral("accepted"), accepted}};
    output.insert(QStringLiteral("pulse_out"), portObject(page->pulseOutCombo, pulseMenu, taken));
    const auto options = page->options();
    for (int r = 0; r < optionalAxisRoles().size(); ++r) {
        const bool enabled = options.at(r).first && options.at(r).first->isChecked();
        output.insert(optionalAxisRoles().at(r),
                      enabledPort(enabled, enabled ? portObject(options.at(r).second, pulseMenu, taken) : QJsonObject()));
    }
    return output;
}

QJsonObject PulseWizardDialog::counterInput(int index, bool accepted, QSet<QString> *taken) const
{
    const CounterPage *page = counterPages.at(index);
    QJsonObject input{{QStringLiteral("name"), pageName(page->nameEdit, "HSC", index + 1)},
                      {QStringLiteral("channel"), index + 1},
                      {QStringLiteral("wire_mode"), page->wireModeCombo->currentData().toString()},
                      {QStringLiteral("accepted"), accepted}};
    for (const QString &role : counterInputRoles(page->wireMode()))
        input.insert(role, enabledPort(true, portObject(page->inputCombo(role), counterMenu, taken)));
    const bool trigger = page->triggerGroup && page->triggerGroup->isChecked();
    input.insert(QStringLiteral("trigger_input"),
                 enabledPort(trigger, trigger ? portObject(page->triggerCombo, counterMenu, taken) : QJsonObject()));
    return input;
}

QJsonObject PulseWizardDialog::buildResult(bool accepted)
{
    QSet<QString> taken = takenPorts();
    QJsonArray outputs;
    for (int i = 0; i < axisPages.size(); ++i)
        outputs.append(axisOutput(i, accepted, &taken));
    QJsonArray inputs;
    for (int i = 0; i < counterPages.size(); ++i)
        inputs.append(counterInput(i, accepted, &taken));
    QJsonObject result = stripPulseRequirements(proposal);
    result.insert(QStringLiteral("pulse_wizard"),
                  QJsonObject{{QStringLiteral("hsp_outputs"), outputs}, {QStringLiteral("hsc_inputs"), inputs}});
    return result;
}

QJsonObject PulseWizardDialog::acceptedResult()
{
    return buildResult(true);
}

QString PulseWizardDialog::feedbackText() const
{
    return feedbackEdit ? feedbackEdit->toPlainText().trimmed() : QString();
}
