#pragma once

#include <frames/Framebase.h>

#include <QPointer>
#include <QUndoStack>

class HorizontalTabWidget;
class QComboBox;
class QPushButton;
class VarMonCurveDialog;
class VarMoniterTreeModel;
class VarMoniterTreeView;

// The Monitor Variables frame of a PLC: tabs of device operands whose
// values are shown and written while the PLC is online or simulated. Only
// the current tab is polled, and only its visible rows are refreshed.
class VarMonitor : public Framebase
{
    Q_OBJECT
public:
    explicit VarMonitor(PLC_Project *plc, QWidget *parent = nullptr);
    ~VarMonitor() override;

    void refreshMonitorView(const std::vector<PLC_VAR_PTR> *values) override;
    void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override;
    int addToMonitor(const QList<PLC_VAR_PTR> &variables, bool activate);

    bool isMonitoring() const { return m_monitoring; }
    HorizontalTabWidget *tabWidget() const { return m_tabs; }
    VarMoniterTreeModel *currentModel() const;
    QPushButton *writeButton() const { return m_write; }
    QComboBox *curveSelector() const { return m_curves; }
    QUndoStack *frameUndoStack() { return &m_undoStack; }
    VarMonCurveDialog *curveWindow(int index) const;

public slots:
    void on_pushButton_addrow_clicked();
    virtual void act_deleterow(bool checked = false);
    virtual void act_addrow(bool checked = false);
    VarMoniterTreeView *addNewTab(const QString &strNewName, bool bHasRedo);
    void closeTab(int index);
    void add_curve(int nIndex);
    void updateDelBtn();
    void on_pushButton_write_clicked();
    VarMoniterTreeView *getCurrentVarTreeView() const;
    void on_pushButton_delRow_clicked();
    void copy() override;
    void paste() override;
    void cut() override;
    void deleteItem() override;
    void on_comboBox_currentIndexChanged(int index);
    void open(QDomElement &domnode) override;
    void save(QDomDocument *domdoc, QDomElement *domnode) override;
    void setMonitor(bool enable) override;
    void monitorClose();
    void openCurve(int index);
    void closeCurveDialog(VarMonCurveDialog *curveDialog);
    void on_closeCurveDialog();
    void on_btnUndo_clicked();
    void on_btnRedo_clicked();
    void on_pushButton_selects_clicked();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    VarMoniterTreeView *viewAt(int index) const;

    QUndoStack m_undoStack;
    HorizontalTabWidget *m_tabs = nullptr;
    QPushButton *m_addRow = nullptr;
    QPushButton *m_delRow = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_redo = nullptr;
    QPushButton *m_write = nullptr;
    QPushButton *m_selects = nullptr;
    QComboBox *m_curves = nullptr;
    bool m_monitoring = false;
    QPointer<VarMonCurveDialog> m_curveDialogs[4];
};
