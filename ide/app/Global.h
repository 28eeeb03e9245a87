#pragma once

#include "Global_Param.h"

#include <QObject>
#include <QVariant>

// Codes of the application-wide broadcast; receivers ignore codes they do
// not handle. 0 and 6 are never sent.
enum BroadcastMsg {
    BroadcastVariablesChanged = 1,      // the changed PLC_VAR_PTR, or invalid for many
    BroadcastProgramBlocksChanged = 2,  // invalid
    BroadcastUserTypesChanged = 3,      // invalid
    BroadcastFrameTabChanged = 4,       // the HorizontalTabWidget* whose tab changed
    BroadcastCursorPositionChanged = 5, // invalid
    BroadcastMonitorValuesRefreshed = 7 // std::vector<PLC_VAR_PTR> of the monitored variables
};
Q_DECLARE_METATYPE(BroadcastMsg)

// The process-wide object through which parts of the IDE that do not know
// each other meet. Created on first use and never destroyed; it lives on
// the GUI thread and takes no lock.
class Global : public QObject
{
    Q_OBJECT
public:
    static Global *instance();

    // Loads the live table at start-up; on the first start, when there is no
    // file yet, the defaults are written so the user finds a complete file.
    ParamFileResult loadParams();

    Global_Param params;

signals:
    void sigBroadcastMsg(BroadcastMsg msg, QVariant value);

private:
    Global();
};

// AI_CHART_FOLDER trimmed, or the application data folder when it is empty;
// with native separators.
QString aiChartFolder();
