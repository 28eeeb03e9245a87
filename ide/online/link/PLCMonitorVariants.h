#pragma once

#include <plcmodel/PLC_Var.h>

#include <QMetaType>
#include <QtGlobal>

#include <vector>

// One function-block or function instance to monitor: its call path and the
// member variables its values fill, in order. Taken from the instance
// monitor form on the GUI thread, so the monitor thread never reads a widget.
struct PLCMonitorInstance
{
    std::vector<quint16> callPath;
    std::vector<PLC_VAR_PTR> vars;

    bool operator==(const PLCMonitorInstance &other) const { return callPath == other.callPath && vars == other.vars; }
    bool operator!=(const PLCMonitorInstance &other) const { return !(*this == other); }
};

// The monitor set that the PLC project hands to the monitor worker.
struct PLCMonitorVariants
{
    std::vector<PLC_VAR_PTR> vars;
    std::vector<PLCMonitorInstance> fbInstances;
    std::vector<PLCMonitorInstance> fcInstances;
};

Q_DECLARE_METATYPE(PLCMonitorVariants)
