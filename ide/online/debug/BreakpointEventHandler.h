#pragma once

#include <frames/BreakpointEntry.h>

#include <QList>
#include <QObject>
#include <QString>

#include <set>

Q_DECLARE_METATYPE(std::set<int>)

// The process-wide relay between the breakpoint panel and the breakpoint
// managers of every PLC. Requests name the PLC that must act; an empty name
// in the enable-all, disable-all and remove-all requests addresses all.
class BreakpointEventHandler : public QObject
{
    Q_OBJECT
public:
    static BreakpointEventHandler *instance();

signals:
    // The first argument is the list's key: the full path of the source frame.
    void updateBreakpointList(const QString &plcName, const QList<BreakpointEntry> &list);
    void gotoBreakpoint(const QString &plcName, int id);
    void gotoCodeByStep(const QString &plcName, uint step);
    void removeSelectedBreakpoints(const QString &plcName, const std::set<int> &ids);
    void changeEnabledSelectedBreakpoints(const QString &plcName, const std::set<int> &ids, bool enabled);
    void enableAllBreakpoints(const QString &plcName);
    void disableAllBreakpoints(const QString &plcName);
    void removeAllBreakpoints(const QString &plcName);

private:
    BreakpointEventHandler() = default;
};
