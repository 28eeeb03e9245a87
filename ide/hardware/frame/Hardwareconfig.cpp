#include "Hardwareconfig.h"
#include "HardwareFrames.h"

#include <app/BulidOutMessage.h>
#include <foundation/widgets/CustomTabStyle.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/pluginhost/HardwarePrintUtil.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/ModHardForm.h>
#include <hardware/rack/ModPropsDlg.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/ShowModuleForm.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <hardware/tree/hardwaretree.h>
#include <project/PLC_Project.h>
#include <variables/frames/UserVarAllocation.h>

#include <QApplication>

#include <algorithm>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

namespace {

const char *const kClipboardFormat = "hardware/submodule";

} // namespace

Hardwareconfig::Hardwareconfig(PLC_Project *plc, QWidget *parent) : Framebase(plc, parent), m_plc(plc)
{
    // The project reaches the frame through its commands.
    registerHardwareFrameCommands();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Hardwareconfig"));
    resize(778, 427);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_rackTabs = new QTabWidget(m_splitter);
    m_rackTabs->setObjectName(QStringLiteral("tabWidget_frame"));
    m_pageTabs = new QTabWidget(m_splitter);
    m_pageTabs->setObjectName(QStringLiteral("tabWidget"));
    m_pageTabs->setTabPosition(QTabWidget::West);
    m_pageTabs->tabBar()->setStyle(new CustomTabStyle);
    grid->addWidget(m_splitter, 0, 0);
    setWindowTitle(tr("Form"));

    const QString type = plc ? plc->type : QString();
    const QString family = plc ? plc->family : QString();
    m_cpuModule = new Module(type, family);
    m_hardwareTree = new hardwaretree(plc, m_cpuModule);
    m_cpuModule->setPageTabWidget(m_pageTabs);
    m_cpuModule->addProductDiagramTab(m_rackTabs);
    // The whole rack stays in sight above the parameter pages.
    m_rackTabs->setMinimumHeight(m_cpuModule->baseHeight() + 2 * m_cpuModule->header()->maximumHeight() + 40);
    m_hardwareTree->createSlotRows(m_cpuModule->maxSlots, m_cpuModule->maxLeftSlots);
    m_hardwareTree->showModule(m_cpuModule);
    reportCatalogProblem(m_cpuModule);
    connect(m_hardwareTree, &hardwaretree::addSubmodDblClick, this, &Hardwareconfig::addSubModule);

    setDownloadable(true);
    setNameAndTitle(QStringLiteral("Hardwareconfig"), tr("Hardware configuration"));
    setKindText(kHardwareSection);
}

// The frame owns the CPU module, and the module its diagram: the diagram
// leaves the tab widget first so that only the module deletes it.
Hardwareconfig::~Hardwareconfig()
{
    delete m_hardwareTree;
    m_hardwareTree = nullptr;
    if (m_cpuModule) {
        const int index = m_rackTabs->indexOf(m_cpuModule->diagram());
        if (index >= 0)
            m_rackTabs->removeTab(index);
        if (m_cpuModule->diagram())
            m_cpuModule->diagram()->setParent(nullptr);
        delete m_cpuModule;
        m_cpuModule = nullptr;
    }
}

QWidget *Hardwareconfig::paletteWidget() const
{
    return m_hardwareTree;
}

void Hardwareconfig::reportCatalogProblem(const ModuleFrame *module)
{
    if (!module || module->catalogProblem().isEmpty())
        return;
    reportOnce(tr("Warning:Hardware module %1: %2").arg(module->name, module->catalogProblem()));
}

void Hardwareconfig::reportOnce(const QString &text)
{
    if (m_reported.contains(text))
        return;
    m_reported.insert(text);
    emit BulidOutMessage::instance()->sendShowBuildInfo(m_plc ? m_plc->name : QString(), fullPath(true), text);
}

QTabWidget *Hardwareconfig::pageTabs()
{
    showCpuPagesOnce();
    return m_pageTabs;
}

void Hardwareconfig::showCpuPagesOnce()
{
    if (!m_cpuPagesPending)
        return;
    m_cpuPagesPending = false;
    m_cpuModule->showPageTabs();
}

void Hardwareconfig::showEvent(QShowEvent *event)
{
    showCpuPagesOnce();
    Framebase::showEvent(event);
}

void Hardwareconfig::setCurrent(ModuleFrame *frame)
{
    // A module selected shows its own pages.
    m_cpuPagesPending = false;
    if (m_currentSlot && m_currentSlot != frame)
        m_currentSlot->deselect();
    m_currentSlot = frame;
    if (frame)
        frame->select();
}

void Hardwareconfig::mousePressEvent(QMouseEvent *event)
{
    ShowModuleForm *diagram = m_cpuModule->diagram();
    if (diagram) {
        const QPoint point = diagram->scrollArea()->viewport()->mapFromGlobal(event->globalPos());
        if (ModuleFrame *frame = m_cpuModule->frameAt(point)) {
            diagram->holdRemovedFrames(true);
            pressFrame(frame, event->button());
            diagram->holdRemovedFrames(false);
        }
    }
    Framebase::mousePressEvent(event);
}

void Hardwareconfig::pressFrame(ModuleFrame *frame, Qt::MouseButton button)
{
    if (!frame)
        return;
    if (frame != m_currentSlot) {
        setCurrent(frame);
    } else if (button == Qt::RightButton) {
        frame->select();
    } else if (frame->isSelected()) {
        frame->deselect();
    } else {
        frame->select();
    }
    const bool slotSelected = m_currentSlot && m_currentSlot->kind != 0;
    m_hardwareTree->markCatalogForSide(slotSelected, slotSelected && m_currentSlot->slotNumber() < 0);
    if (button == Qt::RightButton && m_monitoring && m_currentSlot && m_currentSlot->kind != 1)
        return;
    if (QMenu *menu = createSlotMenu(button)) {
        menu->exec(QCursor::pos());
        delete menu;
    }
    m_hardwareTree->setCurrentTab(0);
}

QMenu *Hardwareconfig::createSlotMenu(Qt::MouseButton button)
{
    if (button != Qt::RightButton || !m_currentSlot)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    const int kind = m_currentSlot->kind;
    if (kind == 2 && !m_monitoring) {
        menu->addAction(tr("Paste"), this, &Hardwareconfig::onpasteItems, QKeySequence::Paste);
    } else if (kind == 1) {
        if (!m_monitoring) {
            menu->addAction(tr("Copy"), this, &Hardwareconfig::oncopyItems, QKeySequence::Copy);
            menu->addAction(tr("Del"), this, &Hardwareconfig::ondel, QKeySequence::Delete);
            menu->addAction(tr("Default configuration"), this, &Hardwareconfig::ondefultconfig);
        }
        menu->addAction(tr("Module Info"), this, &Hardwareconfig::onShowProps);
    } else if (kind == 0 && !m_monitoring) {
        menu->addAction(tr("Default configuration"), this, &Hardwareconfig::ondefultconfig);
    }
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void Hardwareconfig::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        oncopyItems();
    else if (event->matches(QKeySequence::Paste))
        onpasteItems();
    else if (event->key() == Qt::Key_Delete)
        ondel();
    Framebase::keyPressEvent(event);
}

bool Hardwareconfig::sideAllowed(const QString &name, bool left)
{
    if (HardwareCatalogUtil::moduleFitsSide(m_cpuModule->family, name, left))
        return true;
    const QString text = left ? tr("Module \"%1\" cannot be installed on a left slot.")
                              : tr("Module \"%1\" cannot be installed on a right slot.");
    ModernMessageBox::information(this, tr("Hardware configuration"), text.arg(name), QMessageBox::Ok);
    return false;
}

void Hardwareconfig::afterSubModuleShown(ModuleFrame *module)
{
    reportCatalogProblem(module);
    const QString unmapped = hardwaretree::unmappedReason(module);
    if (!unmapped.isEmpty())
        reportOnce(tr("Warning:Hardware module %1 on %2: its data is not mapped to the program: %3")
                       .arg(module->name,
                            module->slotNumber() < 0 ? tr("left slot %1").arg(-module->slotNumber())
                                                     : tr("slot %1").arg(module->slotNumber()),
                            unmapped));
    if (module->slotNumber() != 0)
        m_hardwareTree->showModule(module);
}

ModuleFrame *Hardwareconfig::installAtCurrent(const QString &name)
{
    const int slot = m_currentSlot->slotNumber();
    SubModule *module = m_cpuModule->installSubModule(name, m_cpuModule->family, slot);
    if (!module)
        return nullptr;
    m_currentSlot = nullptr; // the empty frame it replaced is gone
    afterSubModuleShown(module);
    setCurrent(m_cpuModule->frameAtSlot(slot + 1));
    return module;
}

void Hardwareconfig::addSubModule(const QString &name)
{
    if (m_monitoring || !m_currentSlot || m_currentSlot->kind != 2)
        return;
    if (!sideAllowed(name, m_currentSlot->slotNumber() < 0))
        return;
    installAtCurrent(name);
}

void Hardwareconfig::oncopyItems()
{
    if (m_monitoring || !m_currentSlot || m_currentSlot->kind != 1)
        return;
    auto *data = new QMimeData;
    data->setData(QLatin1String(kClipboardFormat),
                  QStringLiteral("%1#%2").arg(m_currentSlot->name, parameterBytesToText(m_currentSlot->parameterBytes())).toLocal8Bit());
    QApplication::clipboard()->setMimeData(data);
}

void Hardwareconfig::onpasteItems()
{
    if (m_monitoring || !m_currentSlot || m_currentSlot->kind != 2)
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(kClipboardFormat)))
        return;
    const QStringList parts = QString::fromUtf8(data->data(QLatin1String(kClipboardFormat))).split(QLatin1Char('#'));
    if (parts.size() != 2 || !sideAllowed(parts.first(), m_currentSlot->slotNumber() < 0))
        return;
    const int slot = m_currentSlot->slotNumber();
    SubModule *module = m_cpuModule->installSubModule(parts.first(), m_cpuModule->family, slot);
    if (!module)
        return;
    m_currentSlot = nullptr;
    afterSubModuleShown(module);
    module->applyParameterBytes(parameterBytesFromText(parts.at(1)));
    setCurrent(m_cpuModule->frameAtSlot(slot + 1));
}

QStringList Hardwareconfig::operandsInUse(const ModuleFrame *module) const
{
    // The module's map operands, by area and number: the program may write X10 for X010.
    QMap<QPair<int, int>, QString> own;
    for (const ModuleDataPtr &data : module->ioVariables) {
        for (const QString &text : data->mapList) {
            int area = -1;
            int number = -1;
            if (parseHardwareOperand(text, &area, &number))
                own.insert({area, number}, hardwareOperandText(area, number));
        }
    }
    QStringList used;
    if (own.isEmpty() || !m_plc)
        return used;
    forEachLadderOperandAddress(
        m_plc,
        [&](const QString &address, const QString &, const PLC_DataType &) {
            int area = -1;
            int number = -1;
            if (parseHardwareOperand(address, &area, &number) && own.contains({area, number})
                && !used.contains(own.value({area, number})))
                used << own.value({area, number});
        },
        LadderOperandBlocks::Every);
    used.sort();
    return used;
}

void Hardwareconfig::ondel()
{
    if (m_monitoring || !m_currentSlot || m_currentSlot->kind != 1)
        return;
    QString question = tr("Are you sure you want to delete the selected object ? \n These objects (modules and "
                          "configuration data) will be completely deleted");
    // The program keeps its operands: a module it reads or writes leaves them without hardware.
    const QStringList used = operandsInUse(m_currentSlot);
    if (!used.isEmpty())
        question += QLatin1Char('\n') + tr("The program uses this module's I/O: %1").arg(used.join(QStringLiteral(", ")));
    const QMessageBox::StandardButton answer =
        ModernMessageBox::question(this, tr("Delete"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes || !m_currentSlot)
        return;
    ModuleFrame *module = m_currentSlot;
    if (module->slotNumber() != 0)
        m_hardwareTree->clearSlot(module);
    m_currentSlot = nullptr;
    m_currentSlot = m_cpuModule->removeSubModule(module);
}

void Hardwareconfig::ondefultconfig()
{
    if (!m_currentSlot || m_currentSlot->kind == 2)
        return;
    // The rack keeps no undo: the settings it replaces are gone.
    const QMessageBox::StandardButton answer = ModernMessageBox::question(
        this, tr("Default configuration"),
        tr("Replace every setting of %1 by the catalogue's defaults? This cannot be undone.").arg(m_currentSlot->name),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes && m_currentSlot)
        m_currentSlot->restoreDefaultParameters();
}

void Hardwareconfig::onShowProps()
{
    if (!m_currentSlot || m_currentSlot->kind == 2)
        return;
    ModPropsDlg dialog(m_currentSlot);
    dialog.exec();
}

void Hardwareconfig::clearSubModules()
{
    if (m_monitoring)
        return;
    for (SubModule *module : m_cpuModule->rightSubModules() + m_cpuModule->leftSubModules())
        m_hardwareTree->clearSlot(module);
    if (m_currentSlot && m_currentSlot->kind == 1)
        m_currentSlot = nullptr;
    m_cpuModule->clearSubModules();
    m_currentSlot = nullptr;
}

QMenu *Hardwareconfig::createHardwareItemMenu()
{
    if (m_monitoring)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    menu->addAction(tr("Scan"), this, [this] { hardwareScanTriggered(false); });
    menu->addAction(tr("Down load config"), this, [this] { hardwareDownloadTriggered(false); });
    menu->addAction(tr("Print config"), this, [this] { hardwarePrintTriggered(false); });
    const bool newAxis = isActNewHighPulseConfigEnable();
    const bool newCounter = isActNewHscConfigEnable();
    if (newAxis || newCounter) {
        menu->addSeparator();
        if (newAxis)
            menu->addAction(tr("New high speed pulse output config"), this, [this] { newHighPulseConfigTriggered(false); });
        if (newCounter)
            menu->addAction(tr("New high speed pulse input config"), this, [this] { newHscConfigTriggered(false); });
    }
    if (!m_interrupt) {
        menu->addSeparator();
        menu->addAction(tr("New interrupt config"), this, [this] {
            // The group takes the new frame's initial rows at once.
            newInterrupt()->applyToModule();
        });
    }
    return menu;
}

void Hardwareconfig::hardwareItemMenu()
{
    if (QMenu *menu = createHardwareItemMenu()) {
        menu->exec(QCursor::pos());
        delete menu;
    }
}

void Hardwareconfig::hardwarePrintTriggered(bool)
{
    print();
}

void Hardwareconfig::open(QDomElement &domnode)
{
    const QDomElement hardware = domnode.firstChildElement(QStringLiteral("hardware"));
    if (hardware.isNull())
        return;
    clearSubModules();
    const QDomElement module = hardware.elementsByTagName(QStringLiteral("module")).item(0).toElement();
    m_cpuModule->readConfigElement(module, [this](SubModule *sub) { afterSubModuleShown(sub); });
    for (SubModule *left : m_cpuModule->leftSubModules())
        reportCatalogProblem(left);
    reportSkippedModules(module);
    m_hardwareTree->refreshMappings();
    if (m_plc)
        m_plc->mapService()->rebuildHardwareBindings(m_cpuModule);

    const QDomElement pulses = hardware.firstChildElement(QStringLiteral("HSPulse"));
    if (!pulses.isNull()) {
        const QDomNodeList items = pulses.elementsByTagName(QStringLiteral("highpause_item"));
        for (int i = 0; i < items.count(); ++i) {
            QDomElement item = items.item(i).toElement();
            HSPulseForm *axis = addHighPulseConfig(item.attribute(QStringLiteral("name")), item.attribute(QStringLiteral("label")));
            axis->open(item);
        }
        checkPinUsage();
    }
    const QDomElement counters = hardware.firstChildElement(QStringLiteral("Hsc"));
    if (!counters.isNull()) {
        const QDomNodeList items = counters.elementsByTagName(QStringLiteral("hsc_item"));
        for (int i = 0; i < items.count(); ++i) {
            QDomElement item = items.item(i).toElement();
            HSCForm *counter = addHSConfig(item.attribute(QStringLiteral("name")), item.attribute(QStringLiteral("label")));
            counter->open(item);
        }
        checkPinUsage();
    }
    QDomElement interrupts = hardware.firstChildElement(QStringLiteral("interrupte_config"));
    if (!interrupts.isNull())
        newInterrupt()->open(interrupts);
}

// A module of the file that the rack could not take would vanish at the next save: say so once.
void Hardwareconfig::reportSkippedModules(const QDomElement &module)
{
    QStringList stored;
    const QDomNodeList rights = module.firstChildElement(QStringLiteral("submodules")).elementsByTagName(QStringLiteral("submodule"));
    for (int i = 0; i < rights.count(); ++i)
        stored << rights.item(i).toElement().attribute(QStringLiteral("name"));
    const QDomNodeList lefts = module.firstChildElement(QStringLiteral("left_submodules")).elementsByTagName(QStringLiteral("submodule"));
    for (int i = 0; i < lefts.count(); ++i)
        stored << lefts.item(i).toElement().attribute(QStringLiteral("name"));
    QStringList installed;
    for (SubModule *sub : m_cpuModule->rightSubModules() + m_cpuModule->leftSubModules())
        installed << sub->name;
    for (const QString &name : stored) {
        if (installed.removeOne(name))
            continue;
        reportOnce(tr("Warning:Hardware module %1 could not be installed and was left out.").arg(name));
    }
}

void Hardwareconfig::save(QDomDocument *domdoc, QDomElement *element)
{
    QDomElement hardware = domdoc->createElement(QStringLiteral("hardware"));
    m_cpuModule->writeConfigElement(*domdoc, hardware);
    if (pulseGroupItem || m_pulseGroup || !m_axes.isEmpty()) {
        QDomElement pulses = domdoc->createElement(QStringLiteral("HSPulse"));
        for (HSPulseForm *axis : axisFrames()) {
            QDomElement item = domdoc->createElement(QStringLiteral("highpause_item"));
            item.setAttribute(QStringLiteral("name"), axis->name());
            item.setAttribute(QStringLiteral("label"), axis->remark());
            axis->save(domdoc, &item);
            pulses.appendChild(item);
        }
        hardware.appendChild(pulses);
    }
    if (counterGroupItem || m_counterGroup || !m_counters.isEmpty()) {
        QDomElement counters = domdoc->createElement(QStringLiteral("Hsc"));
        for (HSCForm *counter : counterFrames()) {
            QDomElement item = domdoc->createElement(QStringLiteral("hsc_item"));
            item.setAttribute(QStringLiteral("name"), counter->name());
            item.setAttribute(QStringLiteral("label"), counter->remark());
            counter->save(domdoc, &item);
            counters.appendChild(item);
        }
        hardware.appendChild(counters);
    }
    if (m_interrupt) {
        QDomElement interrupts = domdoc->createElement(QStringLiteral("interrupte_config"));
        m_interrupt->save(domdoc, &interrupts);
        hardware.appendChild(interrupts);
    }
    element->appendChild(hardware);
}

QString Hardwareconfig::printTitle() const
{
    const QString title = tr("Hardware configuration");
    return m_plc && !m_plc->name.isEmpty() ? title + QStringLiteral(" - %1").arg(m_plc->name) : title;
}

QString Hardwareconfig::printBody() const
{
    using HardwarePrintUtil::escapeHtml;
    QString body = QStringLiteral("<p>%1: %2</p>").arg(escapeHtml(tr("PLC")), escapeHtml(m_plc ? m_plc->name : QString()));
    QString slotTitle = m_hardwareTree->ioMapHeaderText(0).trimmed();
    if (slotTitle.isEmpty())
        slotTitle = tr("Slot");
    QList<QPair<int, ModuleFrame *>> modules{{0, m_cpuModule}};
    for (SubModule *sub : m_cpuModule->rightSubModules())
        modules.append({sub->slotNumber(), sub});
    std::stable_sort(modules.begin(), modules.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : modules) {
        ModuleFrame *module = entry.second;
        if (!module || module->kind == 2)
            continue;
        const QString description = module->text.trimmed().isEmpty() ? module->name : module->text.trimmed();
        body += QStringLiteral("<h3>%1 %2 \u2014 %3</h3>").arg(escapeHtml(slotTitle)).arg(entry.first).arg(escapeHtml(description));
        for (const QPointer<menubase> &page : module->pages) {
            if (!page || !page->showAsTab)
                continue;
            const QString name = page->name.trimmed();
            bool special = false;
            for (const char *group : {"Pulse_config", "pulsecount_config", "interrupt_config"})
                special = special || name.compare(QLatin1String(group), Qt::CaseInsensitive) == 0;
            if (special)
                continue;
            body += QStringLiteral("<h4>%1</h4>").arg(escapeHtml(name.isEmpty() ? tr("Settings") : name));
            body += HardwarePrintUtil::parameterGroupHtml(page, -1);
        }
    }
    const QString table = m_hardwareTree->ioMapTableHtml();
    if (!table.isEmpty()) {
        const QString heading = m_hardwareTree->ioMapTabTitle();
        if (!heading.isEmpty())
            body += QStringLiteral("<h3>%1</h3>").arg(escapeHtml(heading));
        body += table;
    }
    return body;
}

void Hardwareconfig::print()
{
    HardwarePrintUtil::showPrintPreview(this, printTitle(), HardwarePrintUtil::pageHtml(printTitle(), printBody()));
}
