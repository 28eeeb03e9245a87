#pragma once

#include <variables/tables/VarTreeModel.h>

#include <vector>

// One tab of the Monitor Variables frame: device operands with their live
// values and, per row and member, the value a write sends and whether it is
// sent at all.
class VarMoniterTreeModel : public VarTreeModel
{
    Q_OBJECT
public:
    VarMoniterTreeModel(QTreeView *view, PLC_Project *plc, ProjectMag *owner, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void setUndoStack(QUndoStack *stack) override;
    QVector<QStandardItem *> makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values) override;
    QString defaultInitialText(const PLC_DataType &type) const override;
    void writeRowXml(QDomDocument &document, QDomElement &rowElement, const QModelIndex &row,
                     const QModelIndex &top) override;
    QList<QStandardItem *> readRowXml(const QDomNode &rowNode, const PLC_DataType &type) override;

    // Rebuilds the list of monitored variables (one per monitorable row,
    // unchanged rows keep their variable object) and appends it to vars.
    void collectMonitoredVars(std::vector<PLC_VAR_PTR> &vars);
    void clearMonitoredVars() { m_monitored.clear(); }
    const std::vector<PLC_VAR_PTR> &monitoredVars() const { return m_monitored; }
    // Copies the current values into the rows the view shows.
    void refreshVisibleValues();
    void fillNameFromAddress(const QModelIndex &index);
    // The rows to write: each with an enabled element holding a Modify Value,
    // its other elements at their current values. A row whose value does not
    // parse is left out and named in refused.
    std::vector<PLC_VAR_PTR> modifiedValues(QStringList *refused = nullptr) const;
    // The address of a row that can be monitored, simplified; empty otherwise.
    QString monitorAddress(const QModelIndex &top) const;

private:
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    bool timerCounterRow(const QModelIndex &index) const;
    PLC_VAR_PTR makeRowVariable(const QString &address, const PLC_DataType &type) const;

    std::vector<PLC_VAR_PTR> m_monitored;
    QIcon m_okIcon;
    QIcon m_onlineIcon;
};
