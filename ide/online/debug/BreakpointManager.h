#pragma once

#include <frames/BreakpointEntry.h>
#include <project/PlcDebugger.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <set>

class PLCConnect;
class PLC_Project;
class ProgramEditorFrame;

// The breakpoints of one PLC: one list per source frame, sent to the PLC as
// one breakpoint list while online; the halts the monitor reports are shown
// in the frame that produced them.
class BreakpointManager : public QObject, public PlcDebugger
{
    Q_OBJECT
public:
    explicit BreakpointManager(PLC_Project *project);
    ~BreakpointManager() override;

    // Makes every PLC project made from now on own a manager.
    static void install();

    void setFrameBreakpoints(const QString &key, const QList<BreakpointEntry> &list) override;
    void removeFrameBreakpoints(const QString &key) override;
    void stepOver(const QList<BreakpointEntry> &targets) override;
    void stepOut(const BreakpointEntry &entry) override;
    void stepRun() override;
    void setDebugging(bool on) override;
    void forgetLink() override;

    bool isDebugging() const { return m_debugging; }
    const QMap<QString, QList<BreakpointEntry>> &breakpointLists() const { return m_breakpointLists; }
    ProgramEditorFrame *markedFrame() const override;
    QString pauseText() const override;
    QString plcName() const { return m_plcName; }

    // The payload of a breakpoint list as sent; the stored entries get their global steps.
    QByteArray breakpointListPayload();

signals:
    void modfiyBreakpoints(QVariant Variants);
    void setStepOverBreakpoints(QVariant Variants);
    void sigStepRunPLC();
    void sigStepOutToPLC();

public slots:
    void onBreakpointsHit(uint step) override;
    void onNotHalted() override;
    bool askConditionalBreakpoint(const std::vector<PLC_VAR_PTR> &vars, BreakpointEntry &entry) override;
    void onModifyBreakpointsResult(int ret) { (void)ret; }

private slots:
    void onGlobalGotoBreakpoint(const QString &plcName, int id);
    void onGlobalGotoCodeByStep(const QString &plcName, uint step);
    void onGlobalRemoveSelectedBreakpoints(const QString &plcName, const std::set<int> &ids);
    void onGlobalChangeEnabledSelectedBreakpoints(const QString &plcName, const std::set<int> &ids, bool enabled);
    void onGlobalRemoveAllBreakpoints(const QString &plcName);
    void onGlobalEnableAllBreakpoints(const QString &plcName);
    void onGlobalDisableAllBreakpoints(const QString &plcName);

private:
    void sendBreakpoints();
    int programBaseStep(const QString &programName) const;
    // The base step of an entry by the program-end rule or programBaseStep; -1 when it has none.
    int entryBaseStep(const BreakpointEntry &entry) const;
    BreakpointEntry *entryById(int id);
    ProgramEditorFrame *findProgramFrame(const QString &path) const;
    bool showSourceOfStep(uint step);
    void showStepOutHalt(uint step);
    void clearMarker();
    void activate(ProgramEditorFrame *frame, const QString &path, const QString &location);
    void watchFrame(ProgramEditorFrame *frame);
    void onFrameDestroyed(QObject *frame);
    void disconnectLink();

    PLC_Project *m_project;
    QString m_plcName;
    QMap<QString, QList<BreakpointEntry>> m_breakpointLists;
    QList<BreakpointEntry> m_stepTargets;
    BreakpointEntry m_stepOutContext;
    // The step of the last halt the PLC reported, and of the halt a step out
    // left (a reply on its way may still tell it); -1 for none.
    qint64 m_lastHaltStep = -1;
    qint64 m_stepOutFrom = -1;
    QPointer<ProgramEditorFrame> m_markedFrame;
    QPointer<PLCConnect> m_link;
    QSet<QObject *> m_watchedFrames;
    bool m_debugging = false;
};

// A direct address operand of a condition: "#<n>[<n>]" with an optional ".<bit>".
bool isDirectAddress(const QString &text);
