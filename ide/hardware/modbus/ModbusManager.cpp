/*
 * Keeps one Modbus branch of a PLC in step across its node slots, the PLC's registered frames, the
 * tree items and the project elements. Menu actions, addNode, removeNode and load all end in
 * addKind or removeKind, which work on the slot of one kind number. Saving walks the slots in
 * kOrder, and loading sends the saved elements back through addKind. The node structs belong to
 * the manager, and so does the root item while it has neither a parent item nor a tree.
 */
#include "ModbusManager.h"

#include "ModbusFrames.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/commands/ProjectPartCommands.h>
#include <hardware/modbus/doc/ModbusFrameKinds.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/TreeItemData.h>

#include <QCursor>
#include <QDomDocument>
#include <QMenu>
#include <QTreeWidgetItem>

namespace {

// Save order, the order they are opened in: TCP master, COM master, TCP slave, COM slave.
const int kOrder[] = {0, 2, 1, 3};

QString iconOf(int kind)
{
    // Kind numbers pair up by transport, 0 and 1 for TCP, 2 and 3 for COM, and the even number of
    // a pair is the master.
    return kind == 0 || kind == 1 ? QStringLiteral(":/ambrel/images/MODBUS_TCP.png")
                                  : QStringLiteral(":/ambrel/images/modbus_com.png");
}

} // namespace

ModbusManager::ModbusManager(QObject *parent, PLC_Project *plc, QTreeWidgetItem *parentItem, bool master)
    : QObject(parent), m_plc(plc), m_master(master)
{
    m_root = new QTreeWidgetItem;
    ProjectTree::setTreeItem(m_root, master ? tr("Modbus Master") : tr("Modbus Slave"),
                             new treeItemData(3, [this] { showRootMenu(); }, nullptr, plc),
                             QStringLiteral(":/ambrel/images/Modbus.png"));
    // With a null parentItem the root item stays loose, owned by the manager, until attachToTree
    // gives it a parent.
    if (parentItem)
        parentItem->addChild(m_root);
}

ModbusManager::~ModbusManager()
{
    // Frees just the structs: the frames are left alone, and the child items go with the root item
    // when that is deleted.
    for (ModbusNode *&node : m_nodes) {
        delete node;
        node = nullptr;
    }
    // An item the tree never took is ours.
    if (m_root && !m_root->parent() && !m_root->treeWidget())
        delete m_root;
}

// Once taken out, the root has no parent, so the destructor frees it unless attachToTree places it
// again. A root sitting in a different tree stays where it is.
void ModbusManager::detachFromTree(const QTreeWidget *tree)
{
    if (m_root && m_root->parent() && m_root->treeWidget() == tree)
        m_root->parent()->removeChild(m_root);
}

void ModbusManager::install()
{
    IdeCommands::makeModbusManager.registerHandler([](PLC_Project *plc, bool master) -> ModbusNodeManager * {
        return new ModbusManager(plc, plc, plc->plcTreeItem(), master);
    });
}

QString ModbusManager::frameName(int kind)
{
    return QString::fromLatin1(kModbusFrameKinds[kind].frameName);
}

void ModbusManager::attachToTree(QTreeWidgetItem *plcItem)
{
    if (!plcItem || m_root->parent() == plcItem)
        return;
    // QTreeWidgetItem ignores addChild for an item that still has a parent, so the root has to
    // leave the old one first.
    if (QTreeWidgetItem *old = m_root->parent())
        old->removeChild(m_root);
    plcItem->addChild(m_root);
    m_root->setExpanded(true);
}

Framebase *ModbusManager::addMaster(bool tcp) { return addKind(tcp ? 0 : 2); }
Framebase *ModbusManager::addSlave(bool tcp) { return addKind(tcp ? 1 : 3); }
void ModbusManager::removeMaster(bool tcp) { removeKind(tcp ? 0 : 2); }
void ModbusManager::removeSlave(bool tcp) { removeKind(tcp ? 1 : 3); }

// Asking for a kind that already has a node returns its present frame and creates nothing, which
// keeps it to one node per kind.
Framebase *ModbusManager::addKind(int kind)
{
    if (m_nodes[kind])
        return m_nodes[kind]->frame;
    const bool tcp = isModbusTcpKind(kind);
    Framebase *frame = nullptr;
    if (isModbusMasterKind(kind)) {
        auto *master = new ModbusConfig(m_plc, tcp);
        master->attachMonitor(this);
        frame = master;
    } else {
        auto *slave = new ModbusSlaveConfig(m_plc, tcp);
        slave->attachManager(this);
        frame = slave;
    }
    const QString name = frameName(kind);
    frame->setNameAndTitle(name, tr(kModbusFrameKinds[kind].frameName));
    auto *node = new ModbusNode;
    node->frame = frame;
    m_nodes[kind] = node;
    if (m_plc)
        m_plc->registerFrame(frame);
    node->item = new QTreeWidgetItem;
    ProjectTree::setTreeItem(node->item, frame->title(),
                             new treeItemData(5, [this, kind] {
                                 QMenu *menu = createNodeMenu(kind);
                                 menu->exec(QCursor::pos());
                                 menu->deleteLater();
                             }, frame, m_plc),
                             iconOf(kind));
    m_root->addChild(node->item);
    m_root->setExpanded(true);
    return frame;
}

void ModbusManager::removeKind(int kind)
{
    ModbusNode *node = m_nodes[kind];
    if (!node)
        return;
    // The slot is emptied before the teardown, so node(kind) already reports the kind as free
    // while its frame is being unregistered.
    m_nodes[kind] = nullptr;
    if (m_plc && node->frame)
        m_plc->unregisterFrame(node->frame);
    if (QTreeWidget *tree = node->item ? node->item->treeWidget() : nullptr)
        ProjectTree::removeItem(tree, node->item);
    else
        delete node->item;
    if (node->frame)
        node->frame->deleteLater();
    delete node;
}

void ModbusManager::removeAll(bool)
{
    // Nodes go before the root: deleting the root item also deletes its children, and the item
    // pointers held in the nodes would then dangle.
    for (int kind : {0, 2, 1, 3})
        removeKind(kind);
    if (QTreeWidget *tree = m_root->treeWidget())
        ProjectTree::removeItem(tree, m_root);
    else
        delete m_root;
    // Cleared so that the destructor, which runs later through deleteLater, does not touch the
    // deleted item. Nothing may be added in the meantime, as addKind and attachToTree use m_root
    // unchecked.
    m_root = nullptr;
    if (m_plc)
        m_plc->forgetModbusManager(this);
    deleteLater();
}

void ModbusManager::addTcpTriggered(bool) { addMaster(true); }
void ModbusManager::addComTriggered(bool) { addMaster(false); }
void ModbusManager::addTcpSlaveTriggered(bool) { addSlave(true); }
void ModbusManager::addComSlaveTriggered(bool) { addSlave(false); }
void ModbusManager::deleteComTriggered(bool) { removeMaster(false); }
void ModbusManager::deleteTcpSlaveTriggered(bool) { removeSlave(true); }
void ModbusManager::deleteComSlaveTriggered(bool) { removeSlave(false); }

void ModbusManager::deleteTcpTriggered(bool)
{
    if (ModernMessageBox::question(nullptr, tr("Confirm deletion"), tr("Are you sure you want to delete?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        removeMaster(true);
}

QWidget *ModbusManager::menuParent() const
{
    return m_plc ? m_plc->projectTree() : nullptr;
}

QMenu *ModbusManager::createNodeMenu(int kind)
{
    auto *menu = new QMenu(menuParent());
    menu->setObjectName(QStringLiteral("blackmenu"));
    QAction *remove = menu->addAction(tr("Delete"));
    // Indexed by kind, so the order must follow the kind numbers: entry 2 deletes the COM master.
    // The SLOT strings are resolved at run time, so after renaming a slot this still compiles but
    // no longer connects.
    static const char *const deleteSlots[] = {SLOT(deleteTcpTriggered(bool)), SLOT(deleteTcpSlaveTriggered(bool)),
                                        SLOT(deleteComTriggered(bool)), SLOT(deleteComSlaveTriggered(bool))};
    connect(remove, SIGNAL(triggered(bool)), this, deleteSlots[kind]);
    return menu;
}

QMenu *ModbusManager::createRootMenu()
{
    auto *menu = new QMenu(menuParent());
    menu->setObjectName(QStringLiteral("blackmenu"));
    const int com = m_master ? 2 : 3;
    const int tcp = m_master ? 0 : 1;
    // An add entry appears only while its slot is free; with both taken the menu holds just
    // Delete. The caller has to dispose of the menu, as showRootMenu does.
    if (!m_nodes[com])
        connect(menu->addAction(m_master ? tr("Add modbus com master") : tr("Add modbus com slave")),
                &QAction::triggered, this, m_master ? &ModbusManager::addComTriggered : &ModbusManager::addComSlaveTriggered);
    if (!m_nodes[tcp])
        connect(menu->addAction(m_master ? tr("Add modbus tcp master") : tr("Add modbus tcp slave")),
                &QAction::triggered, this, m_master ? &ModbusManager::addTcpTriggered : &ModbusManager::addTcpSlaveTriggered);
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &ModbusManager::removeAll);
    return menu;
}

void ModbusManager::showRootMenu()
{
    QMenu *menu = createRootMenu();
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

void ModbusManager::save(QDomDocument *doc, QDomNode *parent)
{
    for (int kind : kOrder) {
        if (!m_nodes[kind] || !m_nodes[kind]->frame)
            continue;
        QDomElement element = doc->createElement(QString::fromLatin1(kModbusFrameKinds[kind].element));
        m_nodes[kind]->frame->save(doc, &element);
        parent->appendChild(element);
    }
}

void ModbusManager::load(const QDomElement &element)
{
    for (auto &[kind, saved] : savedModbusKinds(element)) {
        // For a kind that is already present, addKind returns the existing frame, and open reads
        // the saved element into that one instead of a second node.
        if (Framebase *frame = addKind(kind))
            frame->open(saved);
    }
}
