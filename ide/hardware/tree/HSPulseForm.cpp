/*
 * Runs the settings frame of one pulse axis, whose General, Home and Debug pages share a single
 * parameter group. An edit reaches commitChange, which compares XML snapshots, pushes an undo
 * command if they differ, and stores the widgets into the group; parameterBytes later reads the
 * axis's channel from there. The group is what the pages are reloaded from when the frame is
 * activated, so code that changes widgets must store them before that happens. Saving, copying and
 * snapshots share saveContent, and paste goes through open. m_recording is switched off during
 * bulk loads so that they do not create undo steps.
 */
#include "HSPulseForm.h"

#include "ClipboardPaste.h"
#include "HSPulseHWConfForm.h"
#include "HSPulseHomeForm.h"
#include "SpecialFunctions.h"

#include <foundation/xml/DomReader.h>
#include <frames/commands/ProjectPartCommands.h>
#include <hardware/pluginhost/HardwarePrintUtil.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <project/PLC_Project.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// The clipboard format name: copy writes it, paste asks for it, and the paste button's enabling is
// tied to it.
const char *const kMime = "HSPulseForm";

QString xmlText(const QDomDocument &document)
{
    return document.toString(1);
}

QPushButton *titleButton(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    return button;
}

// The area's style sheet carries its page's rule too, and the page is made
// inside the area: a style sheet given to a built page, or a built page moved
// under a styled parent, re-polishes every child, and each combo box then
// builds its popup.
QScrollArea *pageArea(QWidget *tab, const char *areaName, const char *pageName, bool resizable)
{
    auto *area = new QScrollArea(tab);
    area->setObjectName(QLatin1String(areaName));
    area->setWidgetResizable(resizable);
    area->setStyleSheet(QStringLiteral("QScrollArea#%1 { background-color: white; border: none;}"
                                       "QWidget#%2{background-color: white; border: none;}")
                            .arg(QLatin1String(areaName), QLatin1String(pageName)));
    return area;
}

} // namespace

// Builds the title bar first and the pages only when the CPU has the parameter group. The order
// inside matters: pages are bound before their signals are connected, the unit box is filled
// before its slot is connected, and recording starts last.
HSPulseForm::HSPulseForm(PLC_Project *plc, const QString &name, int axisIndex, QWidget *parent)
    : Framebase(plc, parent), m_plc(plc), m_axisIndex(axisIndex), m_stack(new QUndoStack(this))
{
    // Registers the icon resources by hand, which Qt requires when they are linked in from a
    // static library; it has to come before the icons below are loaded.
    Q_INIT_RESOURCE(ide_hardware_tree);
    setObjectName(QStringLiteral("HSPulseForm"));
    resize(1062, 764);
    setWindowTitle(QStringLiteral("Form"));
    setNameAndTitle(name, name);
    setStoredAsWorkspaceFrame(false);
    setUndoStack(m_stack);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleWidget = new QWidget(this);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(titleWidget);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_undo = titleButton(titleWidget, "btnHighPulseUndo", ":/ambrel/images/module/undo.png", tr("undo"));
    m_redo = titleButton(titleWidget, "btnHighPulseRedo", ":/ambrel/images/module/redo.png", tr("redo"));
    m_redo->setMaximumSize(25, 25);
    m_copy = titleButton(titleWidget, "btnCopy", ":/ambrel/images/copy_1.png", tr("copy"));
    // icon() returns a copy, so the extended icon has to be set back on the button.
    QIcon copyIcon = m_copy->icon();
    copyIcon.addFile(QStringLiteral(":/ambrel/images/icon16X16/copy.png"), QSize(), QIcon::Normal, QIcon::On);
    m_copy->setIcon(copyIcon);
    m_copy->setMinimumSize(25, 25);
    m_paste = titleButton(titleWidget, "btnPaste", ":/ambrel/images/paste_1.png", tr("paste"));
    for (QPushButton *button : {m_undo, m_redo, m_copy, m_paste})
        row->addWidget(button);
    row->addStretch();
    m_unitLabel = new QLabel(tr("  Unit:  "), titleWidget);
    m_unitLabel->setObjectName(QStringLiteral("label"));
    row->addWidget(m_unitLabel);
    m_unitBox = new QComboBox(titleWidget);
    m_unitBox->setObjectName(QStringLiteral("comboBox_unit"));
    row->addWidget(m_unitBox);
    row->addSpacing(40);
    m_connect = new QPushButton(tr("Connect"), titleWidget);
    m_connect->setObjectName(QStringLiteral("pushButton_connect"));
    row->addWidget(m_connect);
    row->addSpacing(10);
    m_disconnectOnLeave = new QCheckBox(tr("Disconnect on leave"), titleWidget);
    m_disconnectOnLeave->setObjectName(QStringLiteral("checkBox_disconnectOnLeave"));
    m_disconnectOnLeave->setToolTip(tr("When checked, disconnect (and stop) when switching away from this view"));
    m_disconnectOnLeave->setChecked(true);
    row->addWidget(m_disconnectOnLeave);
    row->addStretch();
    column->addWidget(titleWidget);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setTabPosition(QTabWidget::West);
    QFont tabFont = m_tabs->font();
    tabFont.setPointSize(11);
    m_tabs->setFont(tabFont);
    // The order of the addTab calls fixes the tab indexes: General 0, Home 1, Debug 2. The
    // tab-change slot and printBody use these numbers directly.
    const auto addTab = [this](const char *name, const char *grid, const QString &title) {
        auto *tab = new QWidget(m_tabs);
        tab->setObjectName(QLatin1String(name));
        auto *layout = new QGridLayout(tab);
        layout->setObjectName(QLatin1String(grid));
        m_tabs->addTab(tab, title);
        return tab;
    };
    QWidget *general = addTab("GeneralTab", "gridLayout_General", tr("General"));
    static_cast<QGridLayout *>(general->layout())->setSpacing(0);
    general->layout()->setContentsMargins(10, 10, 0, 0);
    QWidget *home = addTab("HomeTab", "gridLayout_Home", tr("Home"));
    QWidget *debug = addTab("DebugTab", "gridLayout_Debug", tr("Debug"));
    column->addWidget(m_tabs);
    // Connected after the tabs exist, so the currentChanged emitted when the first tab is added
    // does not reach the slot.
    connect(m_tabs, &QTabWidget::currentChanged, this, &HSPulseForm::on_tabWidget_currentChanged);
    connect(m_copy, &QPushButton::clicked, this, &HSPulseForm::on_btnCopy_clicked);
    connect(m_paste, &QPushButton::clicked, this, &HSPulseForm::on_btnPaste_clicked);
    enableWhileClipboardOffers(m_paste, kMime);
    connect(m_undo, &QPushButton::clicked, this, &HSPulseForm::on_btnHighPulseUndo_clicked);
    connect(m_redo, &QPushButton::clicked, this, &HSPulseForm::on_btnHighPulseRedo_clicked);
    connect(m_connect, &QPushButton::clicked, this, &HSPulseForm::on_pushButton_connect_clicked);

    m_group = SpecialFunctions::cpuGroup(plc, QStringLiteral("Pulse_config"));
    // Without the group the frame keeps its title bar and empty tabs but has no pages. Other
    // methods therefore test the page pointers, and open leaves recording off.
    if (!m_group)
        return;

    QScrollArea *hardwareArea = pageArea(general, "QScrollArea_HWConf", "m_HSpulseHWConfForm", true);
    QScrollArea *homingArea = pageArea(home, "QScrollArea_Home", "m_HSPulseHomeForm", true);
    // The debug area does not resize its page; sizeDebugPage fits the page to the viewport height
    // instead.
    m_debugArea = pageArea(debug, "QScrollArea_Debug", "m_HSPulseDebugForm", false);
    // The scroll area is passed as the parent, and the page finds this frame by walking up from
    // it.
    m_hardwarePage = new HSPulseHWConfForm(plc, m_group, hardwareArea);
    m_hardwarePage->setObjectName(QStringLiteral("m_HSpulseHWConfForm"));
    m_homingPage = new HSPulseHomeForm(plc, m_group, homingArea);
    m_homingPage->setObjectName(QStringLiteral("m_HSPulseHomeForm"));
    // The debug page comes from a registered factory. With none registered the Debug tab shows an
    // empty area and the page pointer stays null.
    if (IdeCommands::makeAxisDebugPage.isRegistered())
        m_debugPage = IdeCommands::makeAxisDebugPage(plc, m_group, this);
    if (m_debugPage)
        m_debugPage->setObjectName(QStringLiteral("m_HSPulseDebugForm"));
    for (HSPluseBaseForm *page : pages()) {
        // Binding fills the widgets with defaults, so it runs before their signals are connected.
        // m_combos gathers the bound combo boxes of the pages into one list.
        page->bindParameters(&m_combos);
        HSPluseBaseForm::connectPageSignals(page);
    }
    hardwareArea->setWidget(m_hardwarePage);
    general->layout()->addWidget(hardwareArea);
    homingArea->setWidget(m_homingPage);
    home->layout()->addWidget(homingArea);
    if (m_debugPage)
        m_debugArea->setWidget(m_debugPage);
    m_debugArea->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_debugArea->setFrameShape(QFrame::NoFrame);
    m_debugArea->setContentsMargins(0, 0, 0, 0);
    static_cast<QGridLayout *>(debug->layout())->setSpacing(0);
    debug->layout()->setContentsMargins(0, 0, 0, 0);
    debug->layout()->addWidget(m_debugArea);
    // The viewport has no final height until the layout has run, so the first fit is put off to
    // the next pass of the event loop.
    QTimer::singleShot(0, this, [this] { sizeDebugPage(); });
    if (m_debugPage)
        connect(m_debugPage, &HSPulseDebugPage::sigMonitorLinkChanged, this, &HSPulseForm::linkChanged);

    m_tabs->setCurrentIndex(0);
    // Tab 0 is already current, so setCurrentIndex emits nothing and the slot is called by hand.
    on_tabWidget_currentChanged(0);
    m_unitBox->addItems({QStringLiteral("hz"), QStringLiteral("mm")});
    m_unitBox->setCurrentIndex(0);
    // canUndoChanged and canRedoChanged fire only on a change, so the empty stack's state has to
    // be set here.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    connect(m_stack, &QUndoStack::canUndoChanged, m_undo, &QPushButton::setEnabled);
    connect(m_stack, &QUndoStack::canRedoChanged, m_redo, &QPushButton::setEnabled);
    connect(m_unitBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &HSPulseForm::on_comboBox_unit_currentIndexChanged);
    // The unit was selected before its slot was connected, so the labels need this explicit first
    // update.
    setUnitLabels();
    for (HSPluseBaseForm *page : pages())
        page->refreshView();
    m_recording = true;
}

HSPulseForm::~HSPulseForm() = default;

// Lists the existing pages in the order hardware, homing, debug. This order is also the order of
// the page elements in the saved XML.
QList<HSPluseBaseForm *> HSPulseForm::pages() const
{
    QList<HSPluseBaseForm *> list;
    for (HSPluseBaseForm *page : {static_cast<HSPluseBaseForm *>(m_hardwarePage), static_cast<HSPluseBaseForm *>(m_homingPage),
                                  static_cast<HSPluseBaseForm *>(m_debugPage)}) {
        if (page)
            list.append(page);
    }
    return list;
}

QString HSPulseForm::unitText() const
{
    return m_unitBox->currentText();
}

// With mm the labels read (mm/s), otherwise (hz). Only the texts change here, no values are
// converted; the debug page gets the bare unit name.
void HSPulseForm::setUnitLabels()
{
    const bool mm = m_unitBox->currentText().compare(QLatin1String("mm"), Qt::CaseInsensitive) == 0;
    const QString text = mm ? QStringLiteral("(%1/s)").arg(QLatin1String("mm")) : QStringLiteral("(%1)").arg(QLatin1String("hz"));
    if (m_hardwarePage) {
        for (QLabel *label : m_hardwarePage->unitLabels())
            label->setText(text);
    }
    if (m_homingPage) {
        for (QLabel *label : m_homingPage->unitLabels())
            label->setText(text);
    }
    if (m_debugPage)
        m_debugPage->setUnit(m_unitBox->currentText());
}

void HSPulseForm::on_comboBox_unit_currentIndexChanged(int)
{
    setUnitLabels();
    // A unit change is an edit like any other: it can become an undo step, because saveContent
    // includes the unit.
    commitChange(false);
}

void HSPulseForm::storePages()
{
    // Homing first: its speeds share nothing with the others, the order only follows the pages' own.
    if (m_homingPage)
        m_homingPage->storeToParameters();
    if (m_hardwarePage)
        m_hardwarePage->storeToParameters();
    if (m_debugPage)
        m_debugPage->storeToParameters();
}

// Produces the content used for project saving, the clipboard and undo snapshots. A setting added
// here must also be read in open, or it would be written but lost on load and paste.
void HSPulseForm::saveContent(QDomDocument &document, QDomElement &element)
{
    element.setAttribute(QStringLiteral("unit"), m_unitBox->currentText());
    element.setAttribute(QStringLiteral("disconnectOnLeave"), m_disconnectOnLeave->isChecked() ? 1 : 0);
    for (HSPluseBaseForm *page : pages())
        HSPluseBaseForm::savePageXml(page, document, element);
}

// Rebuilds m_snapshot from the widgets as they are now. The previous state is gone afterwards, so
// a caller that needs it for an undo command must clone it first.
void HSPulseForm::takeSnapshot()
{
    m_snapshot.clear();
    QDomElement root = m_snapshot.createElement(QStringLiteral("root"));
    m_snapshot.appendChild(root);
    saveContent(m_snapshot, root);
    m_snapshotTab = m_tabs->currentIndex();
}

// Called after an edit, directly from the widget's signal. With recording on it may push one undo
// step; with recording off it only renews the snapshot. In both cases the values go to the group
// and sigOnUpdateCombox is emitted. withTab false hands the command -1 in place of a tab index.
void HSPulseForm::commitChange(bool withTab)
{
    if (m_recording) {
        // Copies of a QDomDocument share their nodes, so a deep clone gives the command a tree of
        // its own.
        const QDomDocument before = m_snapshot.cloneNode(true).toDocument();
        takeSnapshot();
        // Leaving a spin box without changing it also ends up here; equal texts mean no undo step.
        if (xmlText(before) != xmlText(m_snapshot)) {
            auto *command = new HSPulseCmd(this);
            command->setSnapshots(m_tabs->currentIndex(), before, withTab ? m_tabs->currentIndex() : -1, m_snapshot);
            // QUndoStack::push calls the command's redo at once, when the widgets and m_snapshot
            // already hold the new state.
            m_stack->push(command);
        }
        // The displays are refreshed without reading the group, which still holds the old values
        // until storePages below. Calling reloadPages here would throw the edit away.
        refreshPageDisplays();
    } else {
        takeSnapshot();
    }
    storePages();
    emit sigOnUpdateCombox();
}

// Loads unit, check box and pages from the element; whatever is missing keeps its current value.
// Setting the unit or a combo box can still trigger commitChange, but with recording off that
// creates no undo step.
void HSPulseForm::open(QDomElement &element)
{
    m_recording = false;
    // The match is exact and case-sensitive, so a stored unit of HZ is not found and the present
    // unit stays.
    const int unit = m_unitBox->findText(element.attribute(QStringLiteral("unit")), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (element.hasAttribute(QStringLiteral("unit")) && unit >= 0)
        m_unitBox->setCurrentIndex(unit);
    if (element.hasAttribute(QStringLiteral("disconnectOnLeave")))
        m_disconnectOnLeave->setChecked(element.attribute(QStringLiteral("disconnectOnLeave")).toInt() > 0);
    for (HSPluseBaseForm *page : pages())
        HSPluseBaseForm::loadPageXml(page, element);
    // The group still holds the catalogue's defaults: a later showing reloads the pages from it.
    storePages();
    renewRefVar();
    // Recording resumes only for a frame that has a group.
    m_recording = m_group != nullptr;
}

void HSPulseForm::save(QDomDocument *document, QDomElement *element)
{
    if (document && element)
        saveContent(*document, *element);
}

void HSPulseForm::copy()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    saveContent(document, root);
    auto *data = new QMimeData;
    data->setData(QLatin1String(kMime), xmlText(document).toUtf8());
    QApplication::clipboard()->setMimeData(data);
}

// Replaces the frame's content with the clipboard's and makes the whole paste one undo step. A
// missing format or content that fails to load returns before anything is changed.
void HSPulseForm::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(kMime)))
        return;
    QDomDocument pasted;
    if (!setBoundedDomContent(pasted, data->data(QLatin1String(kMime))))
        return;
    // Cloned before open, because changes made during loading run commitChange, which renews
    // m_snapshot even with recording off.
    const QDomDocument before = m_snapshot.cloneNode(true).toDocument();
    m_recording = false;
    QDomElement root = pasted.documentElement();
    open(root);
    // Spin boxes filled by open do not trigger commitChange, so the final state has to be captured
    // here before comparing.
    takeSnapshot();
    if (xmlText(before) != xmlText(m_snapshot)) {
        auto *command = new HSPulseCmd(this);
        command->setSnapshots(m_tabs->currentIndex(), before, -1, m_snapshot);
        m_stack->push(command);
    }
    storePages();
    emit sigOnUpdateCombox();
}

void HSPulseForm::on_btnCopy_clicked()
{
    copy();
}

void HSPulseForm::on_btnPaste_clicked()
{
    paste();
}

void HSPulseForm::on_btnHighPulseUndo_clicked()
{
    if (m_stack->canUndo())
        m_stack->undo();
}

void HSPulseForm::on_btnHighPulseRedo_clicked()
{
    if (m_stack->canRedo())
        m_stack->redo();
}

// The debug page is fitted again when its tab comes to the front, as the viewport may have changed
// size while hidden.
void HSPulseForm::on_tabWidget_currentChanged(int index)
{
    if (index == 2)
        sizeDebugPage();
}

// Toggles monitoring. If startAxisDebug returns false the button keeps its text, so the next click
// tries again.
void HSPulseForm::on_pushButton_connect_clicked()
{
    if (!m_debugPage)
        return;
    if (m_debugPage->isMonitoring()) {
        m_debugPage->stopAxisDebug();
        m_connect->setText(tr("Connect"));
    } else if (m_debugPage->startAxisDebug()) {
        m_connect->setText(tr("Disconnect"));
    }
}

// Follows the debug page's link signal, so the button is also right when the link changes without
// a click. The hardware and homing pages are locked while linked; the debug page stays usable.
void HSPulseForm::linkChanged(bool linked)
{
    m_connect->setText(linked ? tr("Disconnect") : tr("Connect"));
    if (m_hardwarePage)
        m_hardwarePage->setEnabled(!linked);
    if (m_homingPage)
        m_homingPage->setEnabled(!linked);
}

// Leaving the frame ends monitoring only if the check box asks for it; otherwise it carries on in
// the background. Entering reloads the widgets from the group, so a value not yet stored there is
// replaced.
void HSPulseForm::onActive(bool active)
{
    if (!active) {
        if (m_disconnectOnLeave->isChecked() && m_debugPage && m_debugPage->isMonitoring()) {
            m_debugPage->stopAxisDebug();
            m_connect->setText(tr("Connect"));
        }
        return;
    }
    reloadPages();
    on_tabWidget_currentChanged(m_tabs->currentIndex());
}

void HSPulseForm::sizeDebugPage()
{
    if (!m_debugPage || !m_debugArea)
        return;
    const int height = m_debugArea->viewport()->height();
    // Before the first layout the viewport can have no height, and fitting to that would be
    // pointless; later resize, show and tab events try again.
    if (height <= 0)
        return;
    m_debugPage->fitToHeight(height);
}

void HSPulseForm::resizeEvent(QResizeEvent *event)
{
    Framebase::resizeEvent(event);
    sizeDebugPage();
}

void HSPulseForm::showEvent(QShowEvent *event)
{
    Framebase::showEvent(event);
    sizeDebugPage();
}

// Overwrites the widgets from the group without sending their signals, so it creates no undo step;
// refreshView then updates what those signals would have.
void HSPulseForm::reloadPages()
{
    for (HSPluseBaseForm *page : pages()) {
        page->loadFromParameters();
        page->refreshView();
    }
}

void HSPulseForm::refreshPageDisplays()
{
    for (HSPluseBaseForm *page : pages())
        page->refreshView();
}

// Reloads the pages from the group and then selects the unit, with recording off so that neither
// becomes an undo step. An unknown unit leaves the box as it was.
void HSPulseForm::applyUnit(const QString &unit)
{
    m_recording = false;
    // This must come before the unit is set: the unit change runs commitChange, whose storePages
    // would otherwise write outdated widget values over the group.
    reloadPages();
    const int index = m_unitBox->findText(unit, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_unitBox->setCurrentIndex(index);
    renewRefVar();
    m_recording = m_group != nullptr;
}

void HSPulseForm::renewRefVar()
{
    // The axis index counts from 0 while the reference variable is numbered from 1, so axis 0 is
    // passed as 1.
    createAxisRefVar(m_plc, name(), remark(), m_axisIndex + 1);
}

void HSPulseForm::onModyfiyTreeName(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // simplified() trims the ends and reduces inner runs of spaces, so "  Axis   A " becomes "Axis
    // A". An empty or rejected label keeps the old remark and variable.
    const QString text = item->text(0).simplified();
    if (text.isEmpty() || !SpecialFunctions::isFrameLabel(text))
        return;
    setRemark(text);
    renewRefVar();
}

HardwareBuildSettings::Axis HSPulseForm::buildSettings() const
{
    // The two velocities stay unset when there is no hardware page, which the receiver can tell
    // apart from a velocity of 0.
    HardwareBuildSettings::Axis axis{name(), remark(), std::nullopt, std::nullopt};
    if (m_hardwarePage) {
        axis.startVelocity = m_hardwarePage->start_velociy->value();
        axis.maxVelocity = m_hardwarePage->max_verlocity->value();
    }
    return axis;
}

// Joins the axis's channel bytes of the group's parameters in list order, so that order is the
// layout of the block. The pages are stored first so that the bytes match the widgets; without a
// group the result is empty.
QByteArray HSPulseForm::parameterBytes()
{
    if (!m_group || !m_group->data)
        return QByteArray();
    storePages();
    QByteArray bytes;
    for (const MenuParameterPtr &parameter : m_group->data->parameters)
        bytes += parameter->channelBytes(m_axisIndex);
    return bytes;
}

QString HSPulseForm::printTitle() const
{
    return HardwarePrintUtil::translate("HSPulseForm", "Axis configuration", "轴配置") + QLatin1String(" - ") + name();
}

QString HSPulseForm::printBody()
{
    // The tables below are handed the bound parameters, so the two printed pages are stored first.
    // The debug page is not printed and is left out here.
    if (m_homingPage)
        m_homingPage->storeToParameters();
    if (m_hardwarePage)
        m_hardwarePage->storeToParameters();
    QString unitLabel = m_unitLabel->text().trimmed();
    if (unitLabel.isEmpty())
        unitLabel = tr("Unit");
    // The on-screen label carries padding and a colon, and the line below adds its own: "  Unit:
    // " is trimmed to "Unit:" and then cut to "Unit". 0xFF1A is the full-width colon used in
    // Chinese text.
    while (unitLabel.endsWith(QLatin1Char(':')) || unitLabel.endsWith(QChar(0xFF1A)))
        unitLabel.chop(1);
    unitLabel = unitLabel.trimmed();
    // For axis 0 in hz the English line reads "Name: X, Channel: 1, Unit: hz", with X as the
    // display name.
    const QString line = QStringLiteral("%1: %2, %3: %4, %5: %6")
                             .arg(HardwarePrintUtil::translate("HSPulseForm", "Name", "名称"), displayName(),
                                  HardwarePrintUtil::translate("HSPulseForm", "Channel", "通道"))
                             .arg(m_axisIndex + 1)
                             .arg(unitLabel, m_unitBox->currentText());
    // The line contains the display name, which may hold characters such as & that HTML would
    // misread, so it is escaped as a whole.
    QString body = QStringLiteral("<p>%1</p>").arg(HardwarePrintUtil::escapeHtml(line));
    // Adds a heading taken from the tab's title and a table of the page's bindings; tab must
    // therefore be the index at which that page was added. A missing page adds nothing, not even
    // the heading.
    const auto section = [this, &body](HSPluseBaseForm *page, int tab) {
        if (!page)
            return;
        body += QStringLiteral("<h3>%1</h3>").arg(HardwarePrintUtil::escapeHtml(m_tabs->tabText(tab)));
        QList<HardwarePrintUtil::FormEntry> entries;
        for (const HSPluseBaseForm::ParamBinding &binding : page->bindings())
            entries.append({binding.widget.data(), binding.parameter.data()});
        body += HardwarePrintUtil::formTableHtml(entries);
    };
    section(m_hardwarePage, 0);
    section(m_homingPage, 1);
    return body;
}

void HSPulseForm::print()
{
    HardwarePrintUtil::showPrintPreview(this, printTitle(), HardwarePrintUtil::pageHtml(printTitle(), printBody()));
}
