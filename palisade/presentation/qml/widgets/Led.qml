import QtQuick 2.15
import ".."
import "../Util.js" as U

Rectangle {
    id: led
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    color: U.color(m.background, "#0B0F0C")
    radius: 4
    Text {
        objectName: "ledText"
        anchors.fill: parent; anchors.rightMargin: 6
        horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter
        font.family: "Consolas, Monaco, monospace"
        font.pixelSize: U.num(led.m.fontSize, 0) || Math.max(12, Math.min(28, led.height - 8))
        color: U.color(led.m.color, "#22C55E")
        text: U.valueText(led.m.value, U.num(led.m.decimals, 0), led.m.unit)
    }
    MomentaryArea { anchors.fill: parent; m: led.m; bridge: led.bridge }
}
