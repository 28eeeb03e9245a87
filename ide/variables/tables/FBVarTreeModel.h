#pragma once

#include "VarTreeModel.h"

#include <plcmodel/VarDeclarationText.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

// One function block instance declaration of a POU table.
using FbInstanceEntry = ExtraVarEntry;

// What the interface table asks of the panel that owns it.
class FBVarPanelHost
{
public:
    virtual ~FBVarPanelHost() = default;
    // Program type of the POU: 3 function block, 4 function.
    virtual int pouType() const = 0;
    virtual QString pouName() const = 0;
    // The Structured Text editor offers the switch to the declaration text.
    virtual bool isTextBasedEditor() const = 0;
};

// The interface variables of a function block or function, grouped under
// one section row per variable kind (0 Input ... 8 function block
// instances). The variables the rows declare are derived after every change.
class FBVarTreeModel : public VarTreeModel
{
    Q_OBJECT
public:
    FBVarTreeModel(QTreeView *view, PLC_Project *plc, ProjectMag *owner, const QList<int> &kinds,
                   FBVarPanelHost *panel, QObject *parent = nullptr);
    ~FBVarTreeModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setUndoStack(QUndoStack *stack) override;
    QVector<QStandardItem *> makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values) override;
    PLC_DataType typeForAddress(const QString &addressText, const PLC_DataType &type) const override;
    QString keyColumnTitle() const override;
    QString nameColumnTitle() const override;
    void writeXml(QDomDocument &document, QDomNode &node, const QString &tag) override;
    void readXml(const QDomNode &node, const QString &tag) override;
    void writeRowXml(QDomDocument &document, QDomElement &rowElement, const QModelIndex &row,
                     const QModelIndex &top) override;
    QList<QStandardItem *> readRowXml(const QDomNode &rowNode, const PLC_DataType &type) override;
    bool hasAddressTypeConflict(const QStandardItem *item) const override;
    void sortByColumn(int column, int order, bool pushToUndo) override;
    bool isTopLevelRow(const QModelIndex &index) const override;
    bool isSectionRow(const QModelIndex &index) const override;
    void updateVariables() override { rebuildVariables(); }

    int sectionKindAt(int row) const;
    int sectionRowNumber(int kind) const;
    bool hasSection(int kind) const;
    QModelIndex fbSectionIndex() const;
    int sectionKindOf(const QModelIndex &index) const;
    bool isNvmApplicable(const QModelIndex &index) const;
    bool isKnownFbType(const QModelIndex &index) const;
    bool isValidVarName(const QString &name, const QModelIndex &index) const;
    bool canAddRow(const QModelIndex &index) const;
    void addSection(int kind);
    void removeSection(int kind);
    const std::vector<PLC_VAR_PTR> &pouVariables() const { return m_pouVariables; }
    const QList<FbInstanceEntry> &fbInstanceEntries() const { return m_fbInstanceEntries; }

    // The table from variable lists and back.
    void setVariables(const std::vector<PLC_VAR_PTR> &variables, const QList<FbInstanceEntry> &entries);
    void loadVariables(const std::vector<PLC_VAR_PTR> &variables, QVector<QVector<QVector<QVariant>>> stored);
    void loadFbInstances(const QList<FbInstanceEntry> &entries);
    void applyInitialValues(const std::vector<PLC_VAR_PTR> &variables);
    void rebuildVariables();
    void updateMonitorValues(const std::vector<PLC_VAR_PTR> &monitored);
    std::vector<PLC_VAR_PTR> collectModifiedVariables(const std::vector<PLC_VAR_PTR> &variables,
                                                      const QList<QModelIndex> &selection);
    // Sets the cell of that column in every variable and member row.
    void setColumnChecked(bool checked, const QString &title);

    int pouType() const { return m_panel ? m_panel->pouType() : 0; }
    QString pouName() const { return m_panel ? m_panel->pouName() : QString(); }
    FBVarPanelHost *panel() const { return m_panel; }

    QList<int> sectionKinds;
    bool monitorMode = false;
    QString fbAddressTitle;
    QStringList systemFbNames;

private:
    QStandardItem *makeSectionItem(int kind) const;
    int insertSectionRow(int kind);
    // Cells of one column that carry a row's values: its members, or the row itself.
    QList<QModelIndex> targetCells(const QModelIndex &row, const QString &title) const;
    QStringList cellPath(const QModelIndex &cell) const;
    bool isTimerCounterRow(const QModelIndex &index) const;
    void forEachVariableRow(const std::function<void(int, const QModelIndex &)> &visit) const;

    FBVarPanelHost *m_panel;
    int m_setDataDepth = 0;
    // Rows put in one by one by a load rebuild the derived lists once, at its end.
    int m_loadDepth = 0;
    std::vector<PLC_VAR_PTR> m_pouVariables;
    QList<FbInstanceEntry> m_fbInstanceEntries;
};
