import QtQuick 2.15
import ".."
import "../Util.js" as U

Item {
    id: log
    property var m: ({})
    property var bridge
    readonly property var auditRows: U.list(m.auditRows)
    visible: m.visible !== false
    Text {
        id: title
        objectName: "auditTitle"
        width: parent.width; height: 22
        verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
        text: U.text(log.m.action, "") !== "" ? "Log: " + log.m.action : "Operation log"
        color: U.color(log.m.color, "#E5E7EB"); font.pixelSize: U.num(log.m.fontSize, 12) + 2; font.bold: true
    }
    RowTable {
        y: title.height; width: parent.width; height: parent.height - y
        fontSize: U.num(log.m.fontSize, 12)
        interactive: false
        fractions: [0.28, 0.18, 0.24, 0.30]
        emptyText: U.text(log.m.emptyText, "No operations")
        rows: {
            var out = []
            for (var i = 0; i < log.auditRows.length; ++i) {
                var r = log.auditRows[i]
                out.push([U.text(r.timeText, ""), U.text(r.action, ""), U.text(r.target, ""), U.text(r.detail, "")])
            }
            return out
        }
        // Four columns without a header row.
        headers: []
        columns: 4
    }
}
