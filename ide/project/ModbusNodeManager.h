#pragma once

class QDomDocument;
class QDomElement;
class QDomNode;
class QTreeWidget;
class QTreeWidgetItem;

// A PLC's Modbus master or slave branch as the PLC project drives it. The
// Modbus library registers its maker ("project.makeModbusManager").
class ModbusNodeManager
{
public:
    virtual ~ModbusNodeManager() = default;
    virtual bool isMasterSide() const = 0;
    // Adds the TCP (true) or serial node of the manager's side.
    virtual void addNode(bool tcp) = 0;
    virtual void removeNode(bool tcp) = 0;
    virtual void save(QDomDocument *doc, QDomNode *parent) = 0;
    virtual void load(const QDomElement &element) = 0;
    // Removes every node, the branch item and the manager itself.
    virtual void removeBranch() = 0;
    // The branch item goes under the PLC's tree item once the tree exists.
    virtual void attachToTree(QTreeWidgetItem *plcItem) = 0;
    // That tree is about to delete its items: the branch item leaves it and
    // stays the manager's until the next attachToTree.
    virtual void detachFromTree(const QTreeWidget *tree) = 0;
};
