import QtQuick 2.15
import "Util.js" as U

// Header and scrolling rows shared by the table-like widgets.
Rectangle {
    id: table
    property var headers: []
    property var rows: []
    property var fractions: []
    property int fontSize: 12
    property int selectedRow: -1
    property color headerColor: "#334155"
    property color textColor: "#E5E7EB"
    property string emptyText: ""
    property var cellColor: null
    property bool interactive: true
    // Drawn over the header and rows, which would hide the rectangle's own border.
    property color frameColor: "transparent"
    property int frameWidth: 0
    signal rowClicked(int row)
    signal headerClicked()
    signal emptyClicked()
    property int columns: Math.max(1, headers.length)
    readonly property real rowHeight: fontSize + 12
    function columnX(c) {
        var x = 0
        for (var i = 0; i < c; ++i)
            x += columnWidth(i)
        return x
    }
    function columnWidth(c) {
        var f = Number(fractions[c])
        return (isNaN(f) || f <= 0 ? 1 / columns : f) * width
    }
    clip: true
    color: "#111827"
    Rectangle {
        id: header
        objectName: "tableHeader"
        width: parent.width; height: table.rowHeight
        visible: table.headers.length > 0
        color: table.headerColor
        Repeater {
            model: table.headers
            Text {
                x: table.columnX(index) + 6; width: table.columnWidth(index) - 8; height: header.height
                verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
                text: String(modelData); color: "white"; font.pixelSize: table.fontSize; font.bold: true
            }
        }
        MouseArea { anchors.fill: parent; enabled: table.interactive; onClicked: table.headerClicked() }
    }
    ListView {
        id: list
        objectName: "tableRows"
        y: header.visible ? header.height : 0
        width: parent.width; height: parent.height - y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: table.rows
        delegate: Rectangle {
            id: line
            objectName: "tableRow" + index
            readonly property int row: index
            width: list.width; height: table.rowHeight
            color: index === table.selectedRow ? "#1D4ED8" : (index % 2 ? "#1F2937" : "transparent")
            Repeater {
                model: U.list(modelData)
                Text {
                    x: table.columnX(index) + 6; width: table.columnWidth(index) - 8; height: line.height
                    verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
                    text: String(modelData)
                    color: table.cellColor ? table.cellColor(line.row, index) : table.textColor
                    font.pixelSize: table.fontSize
                }
            }
            MouseArea { anchors.fill: parent; enabled: table.interactive; onClicked: table.rowClicked(line.row) }
        }
    }
    Text {
        objectName: "tableEmpty"
        anchors.centerIn: list
        visible: table.rows.length === 0 && table.emptyText !== ""
        text: table.emptyText; color: "#94A3B8"; font.pixelSize: table.fontSize
    }
    MouseArea {
        anchors.fill: list
        visible: table.rows.length === 0
        enabled: table.interactive
        onClicked: table.emptyClicked()
    }
    Rectangle {
        objectName: "tableFrame"
        anchors.fill: parent
        visible: table.frameWidth > 0
        color: "transparent"
        border.color: table.frameColor; border.width: table.frameWidth
    }
}
