/*
 * Runs the configuration window in which couplers and their sub-modules are edited and handed back
 * to a host. Couplers come from the host's list, the add dialog or scan replies; they are kept in
 * one list and are at the same time the top-level rows of the tree, whose selection decides which
 * strip, pages and highlight are shown. Most of these paths share the current and highlighted
 * pointers, which must be cleared before the entry behind them is deleted. Host lists load as
 * queued steps, and savedState is the baseline that saving and closing compare with. During a scan
 * a start signal resets the state, then a description reply picks the coupler that the next
 * parameter block goes to.
 */
#include "MainWindow.h"

#include "CustomTabStyle.h"
#include "FrameEdgeResizer.h"
#include "HostModules.h"
#include "ScanReply.h"
#include "SlicedSteps.h"
#include "TitleForm.h"
#include "ToolState.h"
#include "WindowStyles.h"

#include <dunmeretool/link/ConnAddrDialog.h>
#include <dunmeretool/link/ConnectionAddress.h>
#include <dunmeretool/link/DownDialog.h>
#include <dunmeretool/link/FirmwareDialog.h>
#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/link/RestoresetDialog.h>
#include <dunmeretool/link/SCANDialog.h>
#include <dunmeretool/link/dhcpDialog.h>
#include <dunmeretool/model/HiddenStripPolish.h>
#include <dunmeretool/model/ModuleDescription.h>
#include <dunmeretool/model/ModuleSelectDialog.h>
#include <dunmeretool/model/ModuleTreeWidget.h>
#include <dunmeretool/model/ToolSettings.h>
#include <dunmeretool/model/SubmoduleSelectDialog.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/moduleinfoForm.h>
#include <dunmeretool/model/moduleshowform.h>
#include <dunmeretool/model/submodule.h>

#include <iterator>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDomDocument>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The coupler as the host keeps it.
ModuleParameter moduleParameterOf(const module &coupler)
{
    // The order is type, id, address, block. sameCouplers compares all of them but the id, so a
    // changed slot number counts as a modification only if it also alters the block.
    return {coupler.name, QString::number(coupler.slotNumber()), coupler.ip, coupler.toXmlBytes()};
}

// Indexed by setLanguage, which takes entry 1 for code 1 and entry 0 for any other code; a further
// language needs a change there too.
const char *const kTranslations[] = {":/voruze/language/zh_CN.qm", ":/voruze/language/en_US.qm"};

QPushButton *toolButton(QWidget *bar, const char *name, const char *icon, int iconSize)
{
    auto *button = new QPushButton(bar);
    // The object name is what connectSlotsByName matches, so it has to agree with the
    // on_..._clicked slot of the button.
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(48, 48);
    button->setIcon(QIcon(QStringLiteral(":/new/prefix1/img/%1").arg(QLatin1String(icon))));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setStyleSheet(bandButtonStyleSheet());
    // Flat, so that the transparent background shows the bar under it in every style.
    button->setFlat(true);
    // The bar must already have its layout when this runs; the buttons then stand in the order of
    // the calls.
    bar->layout()->addWidget(button);
    return button;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    // Resources linked in from a static library have to be registered by hand. This must precede
    // the first use of a ":/" path, so it stands before the icons and translations.
    Q_INIT_RESOURCE(dunmeretool);
    Q_INIT_RESOURCE(voruze_language);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(mainWindowStyleSheet());
    setMouseTracking(true);
    new FrameEdgeResizer(this);
    hostLoad = new SlicedSteps(this);
    qApp->installEventFilter(new HiddenStripPolish(this));
    buildForm();
    titleBar->setTitleIcon(QIcon(QStringLiteral(":/new/prefix1/img/Voruze.png")));
    titleBar->setTitleIconSize(QSize(32, 32));
    titleBar->setHostWindow(this);
    // Has to be read before the setFont below, which replaces the font for the whole application.
    hostToolTipFont = QToolTip::font();
    QFont tipFont(QStringLiteral("Segoe UI"));
    tipFont.setPixelSize(20);
    QToolTip::setFont(tipFont);
    treeWidget->setStyleSheet(moduleTreeStyleSheet());
    groupBox_3->setStyleSheet(pageGroupStyleSheet());
    tabStyle = new CustomTabStyle;
    // A widget does not take ownership of a style given to setStyle, so the window becomes its
    // parent and frees it.
    tabStyle->setParent(this);
    tabWidget->tabBar()->setStyle(tabStyle);
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    pushButton_down->setEnabled(false);
    pushButton_Firmware->setEnabled(false);
    pushButton_save->setEnabled(true);
    retranslate();
    // Finds child objects by name, so it must follow buildForm, which creates and names the
    // buttons, the tree and the actions. Renaming one of those objects without its slot leaves the
    // slot unconnected.
    QMetaObject::connectSlotsByName(this);
    titleBar->toggleMaximized();
    const QMap<QString, QString> devices = loadVoRuzeDeviceList(toolBaseDir());
    // The map also names the couplers that other couplers link to; here it
    // names the sub-modules a coupler reports.
    QMap<int, QString> identifiers = loadSubmoduleIdentifierMap();
    // Drops an identifier when its name is a listed device that declares its own connection. The
    // header has no increment because erase already returns the following iterator; stepping from
    // the erased one would be invalid.
    for (auto it = identifiers.begin(); it != identifiers.end();)
        it = devices.contains(it.value()) && declaresOwnConnection(it.value(), devices.value(it.value()))
                 ? identifiers.erase(it)
                 : std::next(it);
    directory = DeviceDirectory(devices, identifiers);
}

MainWindow::~MainWindow()
{
    delete hostLoad;  // steps left of an opening never run on a window going
    current = nullptr;
    highlighted = nullptr;
    // Pages and strips belong to the entries: out of the window's widgets
    // first, then each coupler takes its frames out of its strip as it goes.
    clearCouplerPages();
    while (tabWidget->count() > 0) {
        QWidget *page = tabWidget->widget(0);
        // removeTab takes the page out of the tabs but leaves it a child of the tab widget.
        // Without setParent(nullptr) the page would be destroyed together with the window's
        // widgets as well as by its entry.
        tabWidget->removeTab(0);
        page->hide();
        page->setParent(nullptr);
    }
    // A row is the coupler object itself, so it is taken out here and freed by the qDeleteAll
    // below.
    while (treeWidget->topLevelItemCount() > 0)
        treeWidget->takeTopLevelItem(treeWidget->topLevelItemCount() - 1);
    qDeleteAll(couplers);
    couplers.clear();
    removeToolTranslator();
    // The tool's tool tip font is application-wide: the host gets its own back.
    QToolTip::setFont(hostToolTipFont);
}

// Builds the widgets by hand: title bar, button band, then a splitter with the tree on the left
// and, on the right, the picture strip and information tab above the parameter pages. Texts are
// left to retranslate, so that a language switch can set them again without rebuilding anything.
void MainWindow::buildForm()
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(1022, 1059);
    setContextMenuPolicy(Qt::NoContextMenu);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *rows = new QVBoxLayout(central);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    titleBar = new TitleForm(central);
    titleBar->setObjectName(QStringLiteral("widget"));
    titleBar->setFixedHeight(32);
    titleBar->setStyleSheet(QStringLiteral("background-color: rgb(0, 64, 152);"));
    rows->addWidget(titleBar);

    auto *bar = new QWidget(central);
    bar->setObjectName(QStringLiteral("widget_2"));
    bar->setMaximumHeight(48);
    bar->setStyleSheet(QStringLiteral("background-color: rgb(228, 233, 242);"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    barLayout->setSpacing(9);
    barLayout->setContentsMargins(9, 0, 0, 0);
    pushButton_save = toolButton(bar, "pushButton_save", "save.png", 32);
    auto *line = new QFrame(bar);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    barLayout->addWidget(line);
    pushButton_dhcp = toolButton(bar, "pushButton_dhcp", "DHCP.png", 32);
    scanmodule = toolButton(bar, "scanmodule", "scan1.png", 40);
    pushButton_down = toolButton(bar, "pushButton_down", "down.png", 40);
    pushButton_rev = toolButton(bar, "pushButton_rev", "rev.png", 40);
    pushButton_help = toolButton(bar, "pushButton_help", "help.png", 32);
    pushButton_Firmware = toolButton(bar, "pushButton_Firmware", "Firmware.png", 32);
    barLayout->addItem(new QSpacerItem(560, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    rows->addWidget(bar);

    auto *body = new QWidget(central);
    body->setObjectName(QStringLiteral("widget_3"));
    body->setAutoFillBackground(true);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(1, 1, 1, 1);
    bodyLayout->setSpacing(0);
    auto *splitter = new QSplitter(Qt::Horizontal, body);
    splitter->setObjectName(QStringLiteral("splitter"));
    treeWidget = new ModuleTreeWidget(splitter);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setMinimumWidth(100);
    treeWidget->setMaximumWidth(250);
    treeWidget->header()->hide();
    treeWidget->setColumnWidth(0, 100);
    treeWidget->setIconSize(QSize(32, 32));
    auto *right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("widget_4"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 5, 0, 0);
    auto *splitter2 = new QSplitter(Qt::Vertical, right);
    splitter2->setObjectName(QStringLiteral("splitter_2"));
    splitter2->setHandleWidth(1);
    auto *groupBox = new QGroupBox(splitter2);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *top = new QGridLayout(groupBox);
    top->setContentsMargins(0, 0, 0, 0);
    tabWidget_main = new QTabWidget(groupBox);
    tabWidget_main->setObjectName(QStringLiteral("tabWidget_main"));
    tabWidget_main->setTabPosition(QTabWidget::North);
    tabWidget_main->setStyleSheet(QStringLiteral("background-color: rgb(245, 245, 245);"));
    tabWidget_3 = new QTabWidget(groupBox);
    tabWidget_3->setObjectName(QStringLiteral("tabWidget_3"));
    tabWidget_3->setTabPosition(QTabWidget::East);
    tabWidget_3->setFixedWidth(350);
    tabWidget_3->setMinimumHeight(320);
    moduleInfo = new moduleinfoForm;
    moduleInfo->setObjectName(QStringLiteral("mouleparam"));
    // The tab gets its title from retranslate, which addresses it by index 0; it has to stay the
    // first tab of tabWidget_3.
    tabWidget_3->addTab(moduleInfo, QString());
    top->addWidget(tabWidget_main, 0, 0);
    top->addWidget(tabWidget_3, 0, 1);
    groupBox_3 = new QGroupBox(splitter2);
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    groupBox_3->setFlat(true);
    auto *bottom = new QGridLayout(groupBox_3);
    bottom->setContentsMargins(0, 10, 0, 0);
    tabWidget = new QTabWidget(groupBox_3);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setTabPosition(QTabWidget::West);
    tabWidget->setMinimumHeight(500);
    bottom->addWidget(tabWidget, 0, 0);
    // With the same stretch on both boxes the vertical splitter shares spare height evenly between
    // them.
    for (QGroupBox *box : {groupBox, groupBox_3}) {
        QSizePolicy policy = box->sizePolicy();
        policy.setVerticalStretch(1);
        box->setSizePolicy(policy);
    }
    rightLayout->addWidget(splitter2);
    bodyLayout->addWidget(splitter);
    rows->addWidget(body);
    setCentralWidget(central);
    setMenuBar(new QMenuBar(this));
    menuBar()->setObjectName(QStringLiteral("menubar"));
    setStatusBar(new QStatusBar(this));
    statusBar()->setObjectName(QStringLiteral("statusbar"));

    // Each row holds the address of a member pointer, so the loop can create the action, store it
    // in the member and give it the name its on_..._triggered slot is matched by.
    const struct {
        QAction **action;
        const char *name;
    } actions[] = {{&actionAddCoupler, "actionAddCoupler"},
                   {&actionAddSubmodule, "actionAddSubmodule"},
                   {&actionDeleteModule, "actionDeleteModule"},
                   {&actionSetConnAddr, "actionSetConnAddr"}};
    for (const auto &a : actions) {
        *a.action = new QAction(this);
        (*a.action)->setObjectName(QLatin1String(a.name));
    }
}

// Sets texts and nothing else, so a second run for the same switch, once from setLanguage and once
// from a LanguageChange event, ends in the same state. A new widget with a visible text needs its
// line here.
void MainWindow::retranslate()
{
    setWindowTitle(tr("Dunmere_Config"));
    titleBar->setTitleText(windowTitle());
    pushButton_save->setToolTip(tr("保存配置"));
    pushButton_dhcp->setToolTip(tr("DHCP服务"));
    scanmodule->setToolTip(tr("<html><head/><body><p>扫描模块</p></body></html>"));
    pushButton_down->setToolTip(tr("<html><head/><body><p>下载参数</p></body></html>"));
    pushButton_rev->setToolTip(tr("设置"));
    pushButton_help->setToolTip(tr("帮助文档"));
    pushButton_Firmware->setToolTip(tr("固件升级"));
    tabWidget_3->setTabText(0, tr("模块参数"));
    // The title names the module whose pages are shown; without pages it reads "None".
    if (tabWidget->count() == 0)
        groupBox_3->setTitle(tr("None"));
    actionAddCoupler->setText(tr("添加主模块"));
    actionAddSubmodule->setText(tr("添加子模块"));
    actionDeleteModule->setText(tr("删除"));
    actionSetConnAddr->setText(tr("连接设置"));
    moduleInfo->retranslate();
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

// Codes other than 1 select the first file, so 0 and 7 load the same translation. languageCode
// changes only after the load has succeeded; couplers and sub-modules created later are given that
// code.
void MainWindow::setLanguage(int code)
{
    removeToolTranslator();
    auto *translator = new QTranslator;
    const char *file = kTranslations[code == 1 ? 1 : 0];
    if (!translator->load(QLatin1String(file))) {
        delete translator;
        qWarning("VoRuze: failed to load translation %s", file);
        return;
    }
    installToolTranslator(translator);
    languageCode = code;
    retranslate();
}

// Runs inside the constructor. If the file cannot be opened, the user gets a modal message and
// construction goes on with an empty map.
QMap<int, QString> MainWindow::loadSubmoduleIdentifierMap()
{
    QFile file(toolBaseDir() + QStringLiteral("/ModuleParameter/Sublistmap.map"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::critical(nullptr, tr("错误"), tr("Missing file"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes);
        return {};
    }
    return parseSubmoduleIdentifierMap(QString::fromUtf8(file.readAll()));
}

void MainWindow::information(const QString &text) { QMessageBox::information(this, tr("提示"), text, QMessageBox::Ok); }

module *MainWindow::currentCoupler() const { return current; }

moduleFrame *MainWindow::highlightedModule() const { return highlighted; }

// Empties the strip area without destroying anything, so a coupler's strip can be put back later.
// The page is fetched before removeTab, because afterwards index 0 means the next page.
void MainWindow::clearCouplerPages()
{
    while (tabWidget_main->count() > 0) {
        QWidget *page = tabWidget_main->widget(0);
        tabWidget_main->removeTab(0);
        page->hide();
        page->setParent(nullptr);
    }
}

// Makes a coupler the current one: its strip goes into the upper tabs and its data into the
// information panel. Callers pass withPages as false when they show the pages themselves later, or
// when a sub-module's pages are to appear instead of the coupler's.
void MainWindow::showCoupler(module *coupler, bool withPages)
{
    // Moving a picture strip between parents restyles every picture in it: a
    // coupler whose strip is on screen already keeps it there.
    const bool stripShown = coupler == current && coupler->showForm && tabWidget_main->count() == 1
        && tabWidget_main->widget(0) == coupler->showForm;
    if (!stripShown) {
        clearCouplerPages();
        coupler->addPictureTab(tabWidget_main);
    }
    current = coupler;
    if (withPages)
        coupler->showPages();
    moduleInfo->showModule(coupler);
}

// Moves the highlight from the old entry to the new one; null just removes it. The old entry is
// dereferenced here, so code that deletes a highlighted entry must null the member first, as both
// delete methods do.
void MainWindow::setHighlighted(moduleFrame *entry)
{
    if (entry == highlighted)
        return;
    if (highlighted)
        highlighted->unhighlight();
    if (entry)
        entry->highlight();
    highlighted = entry;
    tabWidget_main->update();
}

// Brings strip, information panel, highlight and pages into line with the current row. Selection
// changes made in code through setCurrentItem arrive here too, before that call returns, so such
// callers must expect current and highlighted to have moved.
void MainWindow::on_treeWidget_itemSelectionChanged()
{
    moduleFrame *row = moduleFrame::fromItem(treeWidget->currentItem());
    if (!row)
        return;
    // kind is the tag that makes the casts valid: 0 marks a coupler, and the other rows are
    // treated as sub-modules.
    if (row->kind == 0) {
        auto *coupler = static_cast<module *>(row);
        showCoupler(coupler, false);
        setHighlighted(coupler);
        moduleInfo->clearSubmodule();
        coupler->showPages();
        return;
    }
    auto *sub = static_cast<submodule *>(row);
    // Without a parent there is no strip to show the sub-module in.
    if (!sub->parentModule)
        return;
    // The coupler comes first because this call also fills the information panel; the sub-module's
    // data is added after it, and its pages are the ones shown.
    showCoupler(sub->parentModule, false);
    moduleInfo->showSubmodule(sub);
    setHighlighted(sub);
    sub->showPages();
}

// An index outside the list, such as -1, leaves the selection as it is.
void MainWindow::selectCouplerAt(int index)
{
    if (index < 0 || index >= couplers.size())
        return;
    module *coupler = couplers.at(index);
    coupler->setExpanded(true);
    // Setting a row that is already current may raise no selection change, and the slot above
    // would not run. Its steps are therefore carried out directly; for another row setCurrentItem
    // starts them.
    if (treeWidget->currentItem() == coupler) {
        showCoupler(coupler, false);
        setHighlighted(coupler);
        moduleInfo->clearSubmodule();
        // Shown already when the host's list was loaded with it selected.
        if (!coupler->pagesShown())
            coupler->showPages();
        return;
    }
    treeWidget->setCurrentItem(coupler);
}

// Returns the first coupler with the same type and address, or null. Both sides are normalised, so
// extra spaces in a name or another spelling of the address make no difference. Pass the coupler
// being checked as except, otherwise it finds itself.
module *MainWindow::findCoupler(const QString &name, const QString &address, const module *except) const
{
    const QString wanted = normalisedAddress(address);
    for (module *coupler : couplers)
        if (coupler != except && coupler->name.simplified() == name.simplified()
            && normalisedAddress(coupler->connectionAddress()) == wanted)
            return coupler;
    return nullptr;
}

// Creates a coupler from the description in params or, if that cannot be read, with default
// values. Returns false and adds nothing for a type not in the directory, a cancelled address
// dialog or a duplicate. Until appendCoupler runs the object belongs to this method alone, which
// is why the early exits delete it.
bool MainWindow::addCoupler(const QString &type, const QString &address, const QString &number,
                            const QByteArray &params, bool askAddress)
{
    if (!directory.contains(type))
        return false;
    auto *coupler = new module(type, directory.family(type));
    coupler->setLanguage(languageCode);
    QDomDocument document;
    const DescriptionRead read = readModuleElement(coupler, findModuleElement(params, document), directory,
                                                   languageCode, tabWidget);
    if (read.read) {
        // The qualified call runs the base class version even where module overrides it. A missing
        // number becomes "0".
        coupler->moduleFrame::setSlotNumber(number.isEmpty() ? QStringLiteral("0") : number);
        // The I/O monitor and its curves show the lengths the description gave.
        coupler->buildIoPoints();
    } else {
        coupler->moduleFrame::setSlotNumber(number);
        coupler->subnum = 0;
        coupler->buildIoPoints();
        coupler->restoreAllDefaults();
    }
    if (askAddress) {
        // The dialog starts with the address the coupler has by now, so one read from the
        // description is offered for confirmation and can be replaced.
        ConnAddrDialog dialog(coupler->connectionAddress(), this);
        if (dialog.exec() != QDialog::Accepted) {
            delete coupler;
            return false;
        }
        applyAddress(coupler, dialog.address());
    } else if (!read.read) {
        // Without an address a serial coupler stays serial, waiting for its port: an unset IP
        // address would send its downloads over the network.
        if (!isUnsetAddress(address))
            coupler->setNetwork(address);
        else if (coupler->catalogueConnection == modulebase::CONNEST_UART)
            coupler->setSerial(QString());
        else
            coupler->resetNetwork();
    }
    // Unset addresses are exempt, so several new couplers of one type can wait side by side for
    // their addresses. The check comes after the address has been settled, since the description,
    // the dialog or the argument may have supplied it.
    if (!isUnsetAddress(normalisedAddress(coupler->connectionAddress()))
        && findCoupler(coupler->name, coupler->connectionAddress(), coupler)) {
        delete coupler;
        information(tr("已存在相同类型和 IP 的主模块，不能重复添加"));
        return false;
    }
    if (!read.unknownTypes.isEmpty()) {
        // The sub-modules of unknown type have no object here, so a description written from the
        // coupler would lack them. The received block is handed over unchanged for that reason.
        coupler->keepOriginalBlock(params);
        information(tr("主模块“%1”的描述含有设备列表中没有的子模块类型：%2。这些子模块未载入，其余子模块的参数保持默认值；"
                       "不修改该主模块时，保存会原样保留它的描述。")
                        .arg(coupler->showName, read.unknownTypes.join(QStringLiteral(", "))));
    }
    if (!read.problems.isEmpty())
        information(read.problems.join(QLatin1Char('\n')));
    appendCoupler(coupler);
    coupler->setExpanded(true);
    if (!loadingHostCouplers)
        showAdded(coupler);
    updateActionButtons();
    return true;
}

void MainWindow::showAdded(module *coupler)
{
    // Its pages are made once: by the selection the tree row takes, or here when it had it already.
    showCoupler(coupler, false);
    setHighlighted(coupler);
    treeWidget->setCurrentItem(coupler);
    if (!coupler->pagesShown())
        coupler->showPages();
}

// Only queues the work; the caller decides whether it runs at once or in slices. The first step
// raises the loading flag, one step per entry adds a coupler, and the last lowers the flag and
// shows one. Steps capture their entry by value because they can run after the caller's list is
// gone.
void MainWindow::queueHostCouplers(const QList<ModuleParameter> &modules, int shown)
{
    // Each coupler added is shown in turn; of the host's list only one
    // stays shown, so the others are not put on screen on the way.
    hostLoad->add([this] {
        // The memo of file stamps lasts for one load: created in the first step and dropped in the
        // last, so a later load starts afresh.
        loadStamps = std::make_unique<FileStampMemo>();
        loadingHostCouplers = true;
    });
    for (const ModuleParameter &entry : modules)
        hostLoad->add([this, entry] { addCoupler(entry.type, entry.ip, entry.id, entry.data, false); });
    // shown is an index into couplers, not into the host's list, and entries refused by addCoupler
    // leave no gap. With three entries, one of them refused, and shown 2, the index is out of
    // range for the two couplers and the last one is shown; -1 does the same.
    hostLoad->add([this, shown] {
        loadingHostCouplers = false;
        loadStamps.reset();
        if (!couplers.isEmpty())
            showAdded(shown >= 0 && shown < couplers.size() ? couplers.at(shown) : couplers.last());
    });
}

// Runs the queue to its end before returning. savedState is left alone, so the added couplers are
// compared with whatever baseline was there before.
void MainWindow::addHostCouplers(const QList<ModuleParameter> &modules, int shown)
{
    queueHostCouplers(modules, shown);
    hostLoad->finish();
}

// Takes the host's list as baseline at first and, after loading, replaces it with what the tool
// itself writes for the same couplers. Otherwise a block that reads in and writes out with
// different bytes would make an untouched list look modified.
void MainWindow::openHostCouplers(const QList<ModuleParameter> &modules, int shown)
{
    setHostModules(modules);
    queueHostCouplers(modules, shown);
    // The baseline steps are queued from within a step because the couplers to walk through exist
    // only after the loading steps have run.
    hostLoad->add([this, shown] {
        // Shared between steps that run one after another, so it has to outlive the step that
        // creates it.
        auto baseline = std::make_shared<QList<ModuleParameter>>();
        // One step per coupler spreads the writing of the descriptions. The QPointer turns null if
        // the coupler is deleted before its step runs, and the coupler is then left out of the
        // baseline.
        for (module *coupler : qAsConst(couplers))
            hostLoad->add([baseline, entry = QPointer<module>(coupler)] {
                if (entry)
                    baseline->append(moduleParameterOf(*entry));
            });
        hostLoad->add([this, baseline, shown] {
            savedState = *baseline;
            selectCouplerAt(shown);
        });
    });
    hostLoad->start();
}

bool MainWindow::isOpening() const { return hostLoad->isRunning(); }

// Couplers join the list and the tree here, which keeps the two in step. The sub-modules present
// by now also get their page host; those added later receive it in addSubmodules.
void MainWindow::appendCoupler(module *coupler)
{
    couplers.append(coupler);
    treeWidget->addTopLevelItem(coupler);
    coupler->pageHost = tabWidget;
    for (submodule *sub : qAsConst(coupler->submodules))
        sub->pageHost = tabWidget;
}

// Save is enabled but not disabled again, so the removal of the last coupler can still be saved.
// Download and firmware update need at least one coupler and follow the list both ways.
void MainWindow::updateActionButtons()
{
    const bool any = !couplers.isEmpty();
    if (any && !pushButton_save->isEnabled())
        pushButton_save->setEnabled(true);
    pushButton_down->setEnabled(any);
    pushButton_Firmware->setEnabled(any);
}

// Picks the coupler an action applies to: that of the current row, else the one shown, else the
// first. The result is null with an empty list and also for a sub-module row without a parent, so
// callers must check it.
module *MainWindow::targetCoupler() const
{
    if (moduleFrame *row = moduleFrame::fromItem(treeWidget->currentItem()))
        return row->kind == 0 ? static_cast<module *>(row) : static_cast<submodule *>(row)->parentModule;
    if (current)
        return current;
    return couplers.isEmpty() ? nullptr : couplers.first();
}

void MainWindow::on_actionAddCoupler_triggered()
{
    const QStringList types = directory.couplerTypes();
    if (types.isEmpty()) {
        information(tr("没有可用的主模块"));
        return;
    }
    ModuleSelectDialog dialog(this);
    dialog.setModuleNames(types);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // With no description addCoupler builds a default coupler, and no address is asked for; the
    // user sets one later through the connection action.
    for (const QString &type : dialog.checkedModuleNames())
        addCoupler(type, QStringLiteral("0.0.0.0"), QStringLiteral("0"), {}, false);
}

void MainWindow::on_actionAddSubmodule_triggered()
{
    module *coupler = targetCoupler();
    if (!coupler) {
        information(tr("请先添加主模块"));
        return;
    }
    // Checked before the dialog opens so that nobody makes a choice in vain. addSubmodules checks
    // again, because more types can be ticked than there are free slots.
    if (coupler->submodules.size() >= coupler->maxSlotNum) {
        information(tr("主模块槽位已满（最多 %1 个），无法继续添加子模块").arg(coupler->maxSlotNum));
        return;
    }
    const QStringList types = directory.submoduleTypes(coupler->folder);
    if (types.isEmpty()) {
        information(tr("当前主模块没有可用的子模块"));
        return;
    }
    SubmoduleSelectDialog dialog(this);
    dialog.setModuleNames(types);
    if (dialog.exec() == QDialog::Accepted && !dialog.checkedModuleNames().isEmpty())
        addSubmodules(coupler, dialog.checkedModuleNames());
}

// Appends the given types to the coupler and selects the last one added. Returns that sub-module,
// or null if no slot was free or none of the types is in the directory.
submodule *MainWindow::addSubmodules(module *coupler, const QStringList &types)
{
    const int free = coupler->maxSlotNum - coupler->submodules.size();
    if (free <= 0) {
        information(tr("主模块槽位已满（最多 %1 个），无法继续添加子模块").arg(coupler->maxSlotNum));
        return nullptr;
    }
    QStringList chosen = types;
    // With 8 slots, 6 of them used, and 4 types ticked, free is 2 and the first two are kept.
    if (free < chosen.size()) {
        information(tr("主模块仅剩 %1 个槽位，将只添加前 %1 个勾选的子模块").arg(free));
        chosen = chosen.mid(0, free);
    }
    // New sub-modules are numbered after the highest slot in use and gaps stay open: slots 1, 2
    // and 5 give 6, an empty coupler gives 1. Slot text that is no number counts as 0. The 64-bit
    // type lets the highest int plus one be formed; the number is capped at INT_MAX when used.
    qint64 next = 1;
    for (const submodule *sub : qAsConst(coupler->submodules))
        next = qMax(next, qint64(sub->slotText.toInt()) + 1);
    submodule *last = nullptr;
    for (const QString &type : qAsConst(chosen)) {
        // A skipped type uses up no slot number, since next is raised only after a sub-module has
        // been made.
        if (!directory.contains(type))
            continue;
        last = coupler->addSubmodule(type, directory.family(type), int(qMin<qint64>(next, INT_MAX)));
        last->setLanguage(languageCode);
        last->pageHost = tabWidget;
        last->typeCode = directory.identifierOf(type, last->typeCode);
        ++next;
    }
    coupler->subnum = coupler->submodules.size();
    coupler->setExpanded(true);
    // The coupler's own pages are asked for only if nothing was added; otherwise those of the new
    // sub-module follow.
    showCoupler(coupler, !last);
    if (last) {
        treeWidget->setCurrentItem(last);
        setHighlighted(last);
        last->showPages();
    } else {
        setHighlighted(coupler);
    }
    updateActionButtons();
    return last;
}

void MainWindow::on_actionDeleteModule_triggered()
{
    moduleFrame *row = moduleFrame::fromItem(treeWidget->currentItem());
    if (!row)
        return;
    QString question;
    if (row->kind == 1) {
        question = tr("确定删除子模块“%1”吗？").arg(row->showName);
    } else {
        const auto *coupler = static_cast<module *>(row);
        question = coupler->submodules.isEmpty()
            ? tr("确定删除主模块“%1”吗？").arg(row->showName)
            : tr("确定删除主模块“%1”及其 %2 个子模块吗？").arg(row->showName).arg(coupler->submodules.size());
    }
    // No is the default button, so a hasty Enter deletes nothing.
    if (QMessageBox::question(this, tr("删除确认"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (row->kind == 1)
        deleteSubmodule(static_cast<submodule *>(row));
    else
        deleteCoupler(static_cast<module *>(row));
}

// The pages are hidden while the sub-module still exists, and sub is not to be used after
// removeSubmodule. The coupler then takes over selection, highlight and pages, so nothing shown
// refers to the removed entry.
void MainWindow::deleteSubmodule(submodule *sub)
{
    module *coupler = sub->parentModule;
    if (!coupler)
        return;
    // Otherwise setHighlighted below would call unhighlight on an entry that has been removed.
    if (highlighted == sub)
        highlighted = nullptr;
    sub->hidePages();
    coupler->removeSubmodule(sub);
    coupler->setExpanded(true);
    showCoupler(coupler);
    setHighlighted(coupler);
    treeWidget->setCurrentItem(coupler);
    coupler->showPages();
    updateActionButtons();
}

// Clears the shared widgets before the object goes. The pages of the sub-modules sit in the same
// tab widget as those of the coupler, so they have to be hidden one sub-module at a time, and the
// strip is detached before its owner is deleted.
void MainWindow::deleteCoupler(module *coupler)
{
    for (submodule *sub : qAsConst(coupler->submodules)) {
        if (highlighted == sub)
            highlighted = nullptr;
        sub->hidePages();
    }
    coupler->hidePages();
    clearCouplerPages();
    moduleInfo->clearAll();
    treeWidget->takeTopLevelItem(treeWidget->indexOfTopLevelItem(coupler));
    couplers.removeOne(coupler);
    // Taking the row out can make a neighbour current and run the selection slot, which sets both
    // pointers again. They are cleared after that step and before the delete; while the slot runs
    // the coupler still exists, so removing its highlight works.
    current = nullptr;
    highlighted = nullptr;
    delete coupler;
    treeWidget->clearSelection();
    updateActionButtons();
}

void MainWindow::on_actionSetConnAddr_triggered()
{
    module *coupler = targetCoupler();
    if (!coupler)
        return;
    ConnAddrDialog dialog(coupler->connectionAddress(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString address = dialog.address();
    // Only a network address that is set is checked for a duplicate; serial ports and unset
    // addresses may repeat. The coupler itself is left out of the search, so confirming its
    // present address is accepted.
    if (dialog.addressKind() == AddressNetwork && !isUnsetAddress(address) && findCoupler(coupler->name, address, coupler)) {
        information(tr("已存在相同类型和 IP 的主模块，不能重复设置"));
        return;
    }
    applyAddress(coupler, address);
    // The panel shows the current coupler, which need not be the one just changed.
    if (coupler == current)
        moduleInfo->showModule(coupler);
}

void MainWindow::on_treeWidget_customContextMenuRequested(const QPoint &pos)
{
    QMenu menu(this);
    if (QTreeWidgetItem *item = treeWidget->itemAt(pos)) {
        // The actions work on the current row, so a right click must first make the clicked entry
        // current; otherwise Delete would hit whichever row was selected before.
        treeWidget->setCurrentItem(item);
        menu.addActions({actionSetConnAddr, actionAddSubmodule, actionDeleteModule});
    } else {
        menu.addAction(actionAddCoupler);
        // On empty ground the actions still have a target through the fallbacks of targetCoupler.
        // Deleting has no such fallback and is offered only while a row is current.
        if (!couplers.isEmpty()) {
            menu.addActions({actionSetConnAddr, actionAddSubmodule});
            if (treeWidget->currentItem())
                menu.addAction(actionDeleteModule);
        }
    }
    // The position comes in viewport coordinates, so it is mapped from the viewport and not from
    // the tree widget.
    if (!menu.isEmpty())
        menu.exec(treeWidget->viewport()->mapToGlobal(pos));
}

void MainWindow::on_pushButton_help_clicked()
{
    // Without a file browser (as on a build machine) there is nothing to show.
    QDesktopServices::openUrl(QUrl::fromLocalFile(toolBaseDir() + QStringLiteral("/helpfile/")));
}

// Writes the description of each coupler anew in list order, so the result reflects edits made up
// to this moment.
QList<ModuleParameter> MainWindow::currentModuleParameters() const
{
    QList<ModuleParameter> list;
    for (const module *coupler : couplers)
        list.append(moduleParameterOf(*coupler));
    return list;
}

void MainWindow::setHostModules(const QList<ModuleParameter> &modules) { savedState = modules; }

// Declares the present state unmodified without emitting modulesSaved.
void MainWindow::resetBaseline() { savedState = currentModuleParameters(); }

// Returns true when nothing is left to save, either because nothing had changed or because the
// list was sent, and false when the user declined. A question comes only if ask is set and a type
// or address changed: edited parameters or a new order are saved at once, a new address asks
// first.
bool MainWindow::saveToHost(bool ask)
{
    const QList<ModuleParameter> list = currentModuleParameters();
    if (sameCouplers(list, savedState))
        return true;
    if (ask && !sameCouplerIdentities(list, savedState)) {
        const auto answer = QMessageBox::question(this, tr("保存"), tr("主模块名称/IP 有变更，是否保存并合并到宿主？"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                  QMessageBox::Yes);
        // No and Cancel mean the same here, unlike in closeEvent, where No closes the window and
        // drops the changes.
        if (answer != QMessageBox::Yes)
            return false;
    }
    // The baseline moves before the signal goes out, so a receiver that saves or closes the window
    // in response finds nothing to save.
    savedState = list;
    emit modulesSaved(list);
    return true;
}

void MainWindow::on_pushButton_save_clicked() { saveToHost(true); }

// Asks about any difference from the baseline, with a wording that tells parameter edits from
// changed couplers. Cancel keeps the window open; No closes without saving.
void MainWindow::closeEvent(QCloseEvent *event)
{
    const QList<ModuleParameter> list = currentModuleParameters();
    if (!sameCouplers(list, savedState)) {
        const QString question = sameCouplerIdentities(list, savedState)
            ? tr("配置已修改，是否保存？")
            : tr("主模块名称/IP 有变更，是否保存并合并到宿主？");
        const auto answer = QMessageBox::question(this, tr("保存"), question,
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                  QMessageBox::Yes);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        // The question has just been answered, so saveToHost is told not to ask a second time.
        if (answer == QMessageBox::Yes)
            saveToHost(false);
    }
    QMainWindow::closeEvent(event);
    // Emitted after the base handler and not reached on Cancel, so the host hears of it only when
    // closing went on.
    emit hostDialogFinished();
}

void MainWindow::on_scanmodule_clicked()
{
    SCANDialog *dialog = new SCANDialog;
    // Set before exec, because the replies arrive while the dialog's event loop runs and
    // Getmoduleinfo asks the dialog for its parameter option. It is reset before the dialog is
    // deleted.
    runningScan = dialog;
    connect(dialog, &SCANDialog::Sendmodule, this, &MainWindow::Getmoduleinfo);
    connect(dialog, &SCANDialog::SendmodulePrm, this, &MainWindow::GetmoduleinfoPrm);
    connect(dialog, QOverload<const QString &>::of(&SCANDialog::startscan), this, &MainWindow::Startnewscan);
    QString start;
    QString end;
    readToolSetting(QStringLiteral("scanip"), QStringLiteral("StartIP"), start);
    readToolSetting(QStringLiteral("scanip"), QStringLiteral("EndIP"), end);
    dialog->setScanRange(start, end);
    dialog->exec();
    // The range is stored however the dialog was closed, and offered again at the next scan.
    writeToolSetting(QStringLiteral("scanip"), QStringLiteral("StartIP"), dialog->startAddress());
    writeToolSetting(QStringLiteral("scanip"), QStringLiteral("EndIP"), dialog->endAddress());
    runningScan = nullptr;
    delete dialog;
    if (couplers.isEmpty())
        return;
    for (module *coupler : qAsConst(couplers))
        coupler->notifyScanFinished();
    // setHighlighted returns early for the entry it already holds. Nulling the member makes it
    // highlight the first coupler even if that one was highlighted before the scan.
    highlighted = nullptr;
    showCoupler(couplers.first());
    setHighlighted(couplers.first());
}

void MainWindow::on_pushButton_down_clicked()
{
    DownDialog dialog;
    dialog.setCouplers(couplers);
    dialog.exec();
    // The panel is filled again because the dialog worked on the same couplers and may have
    // changed what it shows.
    if (current)
        moduleInfo->showModule(current);
}

void MainWindow::on_pushButton_Firmware_clicked()
{
    FirmwareDialog dialog;
    dialog.setCouplers(couplers);
    dialog.exec();
}

void MainWindow::on_pushButton_rev_clicked()
{
    RestoresetDialog dialog;
    dialog.exec();
}

void MainWindow::on_pushButton_dhcp_clicked()
{
    dhcpDialog dialog;
    dialog.exec();
}

// Resets what belongs to a single scan: the link that serial couplers will be given, the target of
// parameter blocks and the set of couplers already matched. All couplers go offline here, and each
// is set online again by its own reply.
void MainWindow::Startnewscan(const QString &startPort)
{
    scanLink = startPort;
    ignoreParameterReplies = false;
    replied = nullptr;
    matched.clear();
    for (module *coupler : qAsConst(couplers))
        coupler->setOffline();
}

// Decides which held coupler a reply belongs to; null tells the caller to create one. For a
// network reply an equal address wins wherever it stands, and only then the first unmatched
// coupler of that type without an address. With an unset A followed by an A at X, a reply from X
// picks the second and one from Y the first.
module *MainWindow::matchScannedCoupler(const QString &type, modulebase::CONNEST_TYPE connection,
                                        const QString &address) const
{
    module *unsetCandidate = nullptr;
    for (module *coupler : couplers) {
        if (coupler->name.simplified() != type)
            continue;
        // No address tells serial couplers apart, so replies are dealt out in list order: with two
        // of one type, the first reply takes the first, the second takes the second, and a third
        // finds none.
        if (connection == modulebase::CONNEST_UART) {
            if (!matched.contains(coupler))
                return coupler;
            continue;
        }
        if (normalisedAddress(coupler->connectionAddress()) == address)
            return coupler;
        if (!unsetCandidate && !matched.contains(coupler) && isUnsetAddress(coupler->connectionAddress()))
            unsetCandidate = coupler;
    }
    return unsetCandidate;
}

// Compares by position in the two lists, not by slot text, and returns one line per difference or
// an empty string on agreement. If the tool holds A, B and the station reports A, C, D, the lines
// are for slot 2 (C against B) and slot 3 (D against none).
QString MainWindow::stationDifference(const module *coupler, const ScanReply &reply) const
{
    QStringList differing;
    const int count = qMax(coupler->submodules.size(), reply.submodules.size());
    for (int i = 0; i < count; ++i) {
        const QString held = i < coupler->submodules.size() ? coupler->submodules.at(i)->name : tr("无");
        QString reported = tr("无");
        if (i < reply.submodules.size()) {
            const int code = reply.submodules.at(i).code;
            // A code without an identifier is shown by its number, so an unknown module is still
            // listed as a difference.
            reported = directory.hasIdentifier(code) ? directory.submoduleName(code) : tr("未知模块 %1").arg(code);
        }
        if (held != reported)
            differing << tr("插槽 %1: 站点为 %2, 配置为 %3").arg(i + 1).arg(reported, held);
    }
    return differing.join(QLatin1Char('\n'));
}

// Takes over a station's description. A held coupler gets the network data, lengths and versions
// but keeps its sub-modules; for an unmatched station a new coupler is built with the sub-modules
// reported. Replies that do not parse or name a type outside the directory are ignored.
void MainWindow::Getmoduleinfo(const QByteArray &moduleinfo, modulebase::CONNEST_TYPE type)
{
    const ScanReply reply = ScanReply::parse(moduleinfo);
    if (!reply.valid || !directory.contains(reply.type))
        return;
    module *coupler = matchScannedCoupler(reply.type, type, reply.address);
    const bool existed = coupler != nullptr;
    if (!coupler) {
        coupler = new module(reply.type, directory.family(reply.type));
        coupler->setLanguage(languageCode);
        coupler->moduleFrame::setSlotNumber(QStringLiteral("0"));
    }
    coupler->mac = reply.mac;
    coupler->mask = reply.mask;
    coupler->gateway = reply.gateway;
    coupler->inlen = reply.inlen;
    coupler->outlen = reply.outlen;
    coupler->Paralen = reply.Paralen;
    coupler->softwareVer = reply.softwareVer;
    coupler->backbusVer = reply.backbusVer;
    // A serial coupler takes the port the scan was started on. When the link is empty or names
    // "eth" in any case, no port is known from it and the coupler's connection stays as it is.
    if (type == modulebase::CONNEST_UART) {
        const QString port = scanLink.simplified();
        if (!port.isEmpty() && port.compare(QLatin1String("eth"), Qt::CaseInsensitive) != 0)
            coupler->setSerial(port);
    } else {
        coupler->setNetwork(reply.address);
    }
    // A coupler the tool holds keeps its modules; what the station reports otherwise is said at it.
    coupler->stationDifference = existed ? stationDifference(coupler, reply) : QString();
    if (!existed) {
        coupler->subnum = reply.subnum;
        for (int i = 0; i < reply.submodules.size(); ++i) {
            const ScanReply::Submodule &reported = reply.submodules.at(i);
            // Unknown codes are left out, but the slot comes from the reported position: known,
            // unknown, known gives slots 1 and 3. subnum keeps the count the station reported.
            if (!directory.hasIdentifier(reported.code))
                continue;
            const QString name = directory.submoduleName(reported.code);
            if (!directory.contains(name)) {
                // This coupler is not yet in the list, the tree or matched, so deleting it is all
                // the undoing needed. A held coupler cannot get here.
                delete coupler;
                return;
            }
            submodule *sub = coupler->addSubmodule(name, directory.family(name), i + 1);
            sub->typeCode = reported.code;
            sub->setLanguage(languageCode);
            sub->softwareVer = reported.softwareVer;
        }
        appendCoupler(coupler);
    }
    // Comes after the lengths and sub-modules have been taken over, so the points are built from
    // the new values.
    coupler->buildIoPoints();
    // Keeps a later reply from claiming this coupler as an unmatched candidate.
    matched.insert(coupler);
    // Parameters of a coupler the tool already held are left untouched when the scan dialog's
    // option is off. A newly created coupler accepts its block regardless of the option.
    ignoreParameterReplies = existed && runningScan && !runningScan->getParamChecked();
    coupler->setOnline();
    // A reply updates its coupler's row; the pages are made and shown when a coupler is shown (at the scan's
    // end, or by the user), not at each reply.
    replied = coupler;
    if (coupler == current)
        moduleInfo->showModule(coupler);
    if (!pushButton_save->isEnabled())
        pushButton_save->setEnabled(true);
    if (!couplers.isEmpty()) {
        pushButton_down->setEnabled(true);
        pushButton_Firmware->setEnabled(true);
    }
}

// Belongs to the coupler of the last accepted description reply, so the order of the two signals
// matters. A block that arrives before any description in this scan is ignored.
void MainWindow::GetmoduleinfoPrm(const QByteArray &moduleinfo)
{
    if (!replied || ignoreParameterReplies)
        return;
    // Cuts four bytes from each end: a reply of 100 bytes leaves 92, starting at index 4.
    const QByteArray block = moduleinfo.mid(4, moduleinfo.size() - 8);
    logPrm(QStringLiteral("GetmoduleinfoPrm raw=%1B mid=%2B module=%3")
               .arg(moduleinfo.size())
               .arg(block.size())
               .arg(replied->name));
    replied->setParameterBlock(block);
}
