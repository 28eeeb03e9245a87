import QtQuick 2.15
import "../Util.js" as U

Rectangle {
    id: roller
    property var m: ({})
    property var bridge
    readonly property var rows: U.list(m.optionRows)
    readonly property int selected: U.num(m.selectedIndex, 0)
    readonly property real rowHeight: height / 3
    function label(i) { return i >= 0 && i < rows.length ? U.text(rows[i].label, "") : "" }
    visible: m.visible !== false
    color: U.color(m.background, "#1F2937")
    radius: 4
    clip: true
    Rectangle { y: roller.rowHeight; width: parent.width; height: roller.rowHeight; color: "#1D4ED8" }
    Repeater {
        model: 3
        Text {
            objectName: "rollerRow" + index
            y: index * roller.rowHeight; width: roller.width; height: roller.rowHeight
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: roller.label(roller.selected + index - 1)
            color: index === 1 ? "white" : "#94A3B8"
            font.pixelSize: U.num(roller.m.fontSize, 16)
            font.bold: index === 1
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: U.inputEnabled(roller.m)
        onClicked: roller.bridge.nudge(String(roller.m.id || ""), mouse.y < height / 2 ? -1 : 1)
        onWheel: {
            if (wheel.angleDelta.y !== 0)
                roller.bridge.nudge(String(roller.m.id || ""), wheel.angleDelta.y > 0 ? -1 : 1)
        }
    }
}
