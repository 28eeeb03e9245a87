import QtQuick 2.15
import ".."
import "../Util.js" as U

RowTable {
    id: alarms
    property var m: ({})
    property var bridge
    readonly property var alarmRows: U.list(m.alarmRows)
    function severityColor(severity) {
        var s = String(severity || "").toLowerCase()
        return s === "alarm" ? "#F87171" : (s === "warning" ? "#FBBF24" : "#93C5FD")
    }
    visible: m.visible !== false
    fontSize: U.num(m.fontSize, 12)
    headers: [U.text(m.colTime, "Time"), U.text(m.colLevel, "Level"), U.text(m.colMessage, "Message")]
    fractions: [0.28, 0.2, 0.52]
    emptyText: U.text(m.emptyText, "No alarms")
    rows: {
        var out = []
        for (var i = 0; i < alarmRows.length; ++i)
            out.push([U.text(alarmRows[i].raiseText, ""), U.text(alarmRows[i].severity, ""), U.text(alarmRows[i].message, "")])
        return out
    }
    // An alarm still raised that the operator acknowledged has its time and message muted; one that waits for its
    // acknowledgement keeps them bright.
    function textColor(r) {
        return r && U.truthy(r.ackable) && String(r.state) === "acked" ? "#94A3B8" : "#E5E7EB"
    }
    cellColor: function(row, column) {
        var r = row < alarmRows.length ? alarmRows[row] : null
        return column === 1 && r ? severityColor(r.severity) : textColor(r)
    }
    interactive: U.inputEnabled(m)
    onRowClicked: {
        var r = alarmRows[row]
        if (r && U.truthy(r.ackable))
            bridge.ackAlarm(String(r.id))
    }
}
