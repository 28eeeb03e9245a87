import QtQuick 2.15
import ".."
import "../Util.js" as U

RowTable {
    id: grid
    property var m: ({})
    property var bridge
    readonly property bool scan: U.truthy(m.scanReceive)
    readonly property bool armed: !!bridge && bridge.captureKind === "table" && bridge.captureElementId === String(m.id || "")
    readonly property string elementId: String(m.id || "")
    visible: m.visible !== false
    fontSize: U.num(m.fontSize, 12)
    headers: {
        var out = []
        var raw = U.text(m.headers, "")
        if (raw.trim() !== "") {
            var parts = raw.split(",")
            for (var i = 0; i < parts.length; ++i)
                out.push(parts[i].trim())
        }
        return out
    }
    rows: {
        var list = U.list(m.rowList)
        if (list.length > 0 || m.rowList !== undefined)
            return list
        var out = []
        var text = U.text(m.rows, "")
        if (text.trim() === "")
            return out
        var lines = text.split(";")
        for (var r = 0; r < lines.length; ++r)
            out.push(lines[r].split(","))
        return out
    }
    columns: {
        var n = headers.length
        for (var r = 0; r < rows.length; ++r)
            n = Math.max(n, U.list(rows[r]).length)
        return Math.max(1, n)
    }
    selectedRow: U.num(m.selectedRow, -1)
    headerColor: armed ? "#0C4A6E" : "#334155"
    frameColor: "#38BDF8"; frameWidth: armed ? 3 : 0
    interactive: scan && U.inputEnabled(m)
    onHeaderClicked: bridge.click(elementId)
    onEmptyClicked: bridge.click(elementId)
    onRowClicked: {
        if (!armed)
            bridge.armCapture(elementId, "table")
        bridge.selectTableRow(elementId, row)
    }
}
