#pragma once

#include <frames/BreakpointEntry.h>

#include <QDockWidget>
#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The dockable list of the breakpoints of all PLCs. It talks to the managers
// only through the breakpoint event relay, naming the PLC that must act.
class BreakpointManagerForm : public QDockWidget
{
    Q_OBJECT
public:
    // Roles of the data a breakpoint row carries in column 0.
    enum Role {
        PathRole = Qt::UserRole,
        LineRole,
        EnabledRole,
        ConditionRole,
        HitCountRole,
        PlcNameRole,
        IdRole
    };

    explicit BreakpointManagerForm(QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *stepEdit() const { return m_stepEdit; }
    QPushButton *gotoButton() const { return m_gotoButton; }
    QPushButton *removeSelectedButton() const { return m_removeSelectedButton; }
    QPushButton *removeAllButton() const { return m_removeAllButton; }
    QPushButton *enableAllButton() const { return m_enableAllButton; }
    QPushButton *disableAllButton() const { return m_disableAllButton; }
    QPushButton *gotoStepButton() const { return m_gotoStepButton; }
    QString lastListKey() const { return m_lastListKey; }

    // The PLC a go-to-step request names; empty when none can be told.
    QString stepPlcName() const;
    // The main window's current PLC and the project's PLCs, for stepPlcName.
    void setPlcSources(std::function<QString()> currentPlc, std::function<QStringList()> projectPlcs);

private slots:
    void onGotoRequested();
    void onGotoStepRequested();
    void onDeleteSelected();
    void onDeleteAllRequested();
    void onSelectionChanged();
    void onEnableAllRequested();
    void onDisableAllRequested();
    void onItemChanged(QTreeWidgetItem *item, int column);
    void onGlobalUpdateList(const QString &plcName, const QList<BreakpointEntry> &list);

private:
    void updateButtons();
    void setAllChecked(bool on);
    static bool isBreakpointRow(const QTreeWidgetItem *item);
    // The PLC whose compiled programs hold the frame path (the group title or a row's path).
    QString plcOfPath(const QString &path) const;

    QTreeWidget *m_tree = nullptr;
    QLineEdit *m_stepEdit = nullptr;
    QPushButton *m_enableAllButton = nullptr;
    QPushButton *m_disableAllButton = nullptr;
    QPushButton *m_gotoButton = nullptr;
    QPushButton *m_removeSelectedButton = nullptr;
    QPushButton *m_removeAllButton = nullptr;
    QPushButton *m_gotoStepButton = nullptr;
    QString m_lastListKey;
    bool m_updating = false;
    std::function<QString()> m_currentPlc;
    std::function<QStringList()> m_projectPlcs;
};
