#pragma once

#include <project/ModbusNodeManager.h>

#include <QObject>
#include <QPointer>

class Framebase;
class PLC_Project;
class QMenu;
class QTreeWidgetItem;

// A node of a Modbus branch: its frame and its tree item.
struct ModbusNode
{
    QPointer<Framebase> frame;
    QTreeWidgetItem *item = nullptr;
};

// One Modbus branch of a PLC ("Modbus Master" or "Modbus Slave"): its at
// most two nodes, their tree items and menus, and their project elements.
class ModbusManager : public QObject, public ModbusNodeManager
{
    Q_OBJECT
public:
    ModbusManager(QObject *parent, PLC_Project *plc, QTreeWidgetItem *parentItem, bool master);
    ~ModbusManager() override;

    // Makes the PLC projects create managers of this class.
    static void install();

    bool isMasterSide() const override { return m_master; }
    void addNode(bool tcp) override { m_master ? addMaster(tcp) : addSlave(tcp); }
    void removeNode(bool tcp) override { m_master ? removeMaster(tcp) : removeSlave(tcp); }
    void save(QDomDocument *doc, QDomNode *parent) override;
    void load(const QDomElement &element) override;
    void removeBranch() override { removeAll(); }
    void attachToTree(QTreeWidgetItem *plcItem) override;

    Framebase *addMaster(bool tcp);
    Framebase *addSlave(bool tcp);
    void removeMaster(bool tcp);
    void removeSlave(bool tcp);
    // 0 TCP master, 1 TCP slave, 2 COM master, 3 COM slave.
    ModbusNode *node(int kind) const { return m_nodes[kind]; }
    QTreeWidgetItem *rootItem() const { return m_root; }
    void detachFromTree(const QTreeWidget *tree) override;
    PLC_Project *plc() const { return m_plc; }
    QMenu *createRootMenu();
    QMenu *createNodeMenu(int kind);
    static QString frameName(int kind);

public slots:
    void addTcpTriggered(bool checked = false);
    void addComTriggered(bool checked = false);
    void deleteTcpTriggered(bool checked = false);
    void deleteComTriggered(bool checked = false);
    void addTcpSlaveTriggered(bool checked = false);
    void addComSlaveTriggered(bool checked = false);
    void deleteTcpSlaveTriggered(bool checked = false);
    void deleteComSlaveTriggered(bool checked = false);
    void removeAll(bool checked = false);
    void showRootMenu();

private:
    Framebase *addKind(int kind);
    void removeKind(int kind);
    QWidget *menuParent() const;

    ModbusNode *m_nodes[4] = {nullptr, nullptr, nullptr, nullptr};
    PLC_Project *m_plc;
    QTreeWidgetItem *m_root = nullptr;
    bool m_master;
};
