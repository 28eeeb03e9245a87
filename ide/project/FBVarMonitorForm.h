#pragma once

#include <project/build/FunctionBlockCallPath.h>

#include <frames/BreakpointEntry.h>
#include <frames/Framebase.h>
#include <plcmodel/PLC_Var.h>

#include <QByteArray>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class FrameHost;
class IProgramEditor;
class MonitorVarTable;
class ProgramEditorFrame;
class QComboBox;
class QHideEvent;
class VarMonCurveDialog;
class QPushButton;
class QVBoxLayout;

// The monitor frame of one function-block instance or function call: a
// read-only copy of the block's editor showing the instance's values, writes
// into the instance and stepping through it. Which instance is chosen from
// the build's call paths. Its content is not stored with the project.
class FBVarMonitorForm : public Framebase
{
    Q_OBJECT
public:
    FBVarMonitorForm(const QString &name, PLC_Project *project, QWidget *parent = nullptr);
    ~FBVarMonitorForm() override;

    // Loads the call site's block and its call paths and starts monitoring; false when it could not.
    bool openCallPath(std::shared_ptr<userFunInfo> site);
    bool reloadCallPaths();
    // The selected call path as the combo box shows it, and its ids; empty without a selection.
    QString callPathText() const;
    std::vector<quint16> currentCallPathIds() const;
    std::vector<PLC_VAR_PTR> &monitoredVars() { return m_monitoredVars; }
    QString pouPath() const;
    ProgramEditorFrame *blockCopy() const { return m_copy; }
    ProgramEditorFrame *sourceFrame() const { return m_source; }
    QComboBox *callPathBox() const { return m_pathBox; }
    bool isMonitoring() const { return m_monitoring; }
    bool isUnloaded() const { return m_unloaded; }
    bool isFunction() const { return m_isFunction; }
    int blockNumber() const { return m_blockNumber; }
    int callIndex() const { return m_callIndex; }
    // The temporary variable that stands for a member access of a monitored variable (made on first use).
    PLC_VAR_PTR tempVarFor(const PLC_VAR_PTR &base, const QString &operand);
    std::size_t tempVarCount() const { return m_temps.size(); }
    // Completes an entry of the block copy for the breakpoint manager; false when the real block has no step there.
    bool prepareBreakpointEntry(BreakpointEntry &entry);

    // Framebase
    QString compile(bool *error, PLC_Project *plc, int mode) override;
    void setMonitor(bool on) override;
    void open(QDomElement &node) override { (void)node; }
    void save(QDomDocument *doc, QDomElement *element) override { (void)doc; (void)element; }
    void copy() override;
    void paste() override {}
    void cut() override {}
    void deleteItem() override {}
    void refreshMonitorView(const std::vector<PLC_VAR_PTR> *values) override;
    void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override;
    bool isPasswordProtected() const override { return false; }
    void onActive(bool active) override;
    void onModyfiyTreeName(QTreeWidgetItem *treeItem) override;
    void showFrame(const QString &text) override;

    // The FB value write record: the call path's ids, then each variable's id, length and value.
    static QByteArray fbValueWriteRecord(const std::vector<quint16> &ids, const std::vector<PLC_VAR_PTR> &vars);
    // The base name of an operand: the text up to its first ".", then "[", then "^".
    static QString baseNameOf(const QString &operand);
    // The member path of an operand inside its base variable; an index on the base
    // becomes the element name "ARRAY<n>": "Arr[3].x" gives ARRAY3, x.
    static QStringList memberPathOf(const QString &operand);
    // Where a step out of an instance called along these callers (" > " between
    // them) goes: false for none; else the last caller and the text before it.
    static bool stepOutCaller(const QString &callers, QString *outer, QString *caller);

signals:
    void signalModfiyFBValues(QByteArray varArray, int varNum = 1);

public slots:
    void onFBModfiyValue();
    void onTempVarModfiyValue();
    void onModfiyFBvars_value(QString symbol, QByteArray modifyvalue);
    void setLDEdit(ProgramEditorFrame *ldedit);
    void onSyncBreakpointsToManager();
    void onMonitorStepOver();
    void onMonitorStepRun();
    void onMonitorStepInto();
    void onMonitorStepOut();
    void onAddConditionalBreakpointRequested(int line);
    // Writes of the variable panel's ticked rows, and ticking them all.
    void on_btnWrite_clicked();
    void onModfiySelectvalue();
    void on_btnSelected_clicked();
    void on_comboBox_currentIndexChanged(int index);
    void on_closeCurveDialog();

public:
    // Curve windows 0-3: shown (made when closed), and the panel's current row added to one.
    void showCurve(int index);
    void addToCurve(int index);
    void closeCurve(int index);
    VarMonCurveDialog *curveWindow(int index) const;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    struct TempVar
    {
        PLC_VAR_PTR base;
        QStringList path;
        PLC_VAR_PTR var;
        bool pointerTarget = false;
    };
    using TempKey = std::pair<const PLC_Var *, QStringList>;

    PLC_Project *project() const;
    IProgramEditor *copyEditor() const;
    FrameHost *frameHost() const;
    void loadCopyFrom(ProgramEditorFrame *source);
    void ensureCopyFits(ProgramEditorFrame *source);
    void connectStepSignals();
    PLC_VAR_PTR monitoredVarFor(const QString &operand) const;
    void bindMonitorVars();
    void unbindMonitorVars();
    void adoptCopyVariables();
    void send(const std::vector<PLC_VAR_PTR> &vars);
    bool isAtBlockEnd() const;
    bool canStep() const;
    void stepTo(const QList<BreakpointEntry> &entries);
    MonitorVarTable *varTable() const;
    VarMonCurveDialog *openCurveWindow(int index);

    QVBoxLayout *m_layout = nullptr;
    QPushButton *m_writeButton = nullptr;
    QPushButton *m_selectButton = nullptr;
    QComboBox *m_curveBox = nullptr;
    QComboBox *m_pathBox = nullptr;
    ProgramEditorFrame *m_copy = nullptr;
    ProgramEditorFrame *m_source = nullptr;
    bool m_monitoring = false;
    bool m_unloaded = false;
    int m_blockNumber = -1;
    int m_callIndex = -1;
    bool m_isFunction = false;
    std::vector<PLC_VAR_PTR> m_monitoredVars;
    std::map<TempKey, TempVar> m_temps;
    std::shared_ptr<userFunInfo> m_site;
    QString m_sourcePath;
    std::vector<FunctionBlockCallPathPtr> m_paths;
    QList<QMetaObject::Connection> m_bindings;
    std::array<VarMonCurveDialog *, 4> m_curves{};
};
