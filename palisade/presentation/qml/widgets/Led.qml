import QtQuick 2.15
import ".."

Rectangle {
    id: led
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    color: m.background ? m.background : "#0B0F0C"
    radius: 4
    Text {
        anchors.fill: parent; anchors.rightMargin: 6
        horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter
        font.family: "Consolas, Monaco, monospace"
        font.pixelSize: Number(led.m.fontSize) || Math.max(12, Math.min(28, led.height - 8))
        color: led.m.color ? led.m.color : "#22C55E"
        text: {
            var n = Number(led.m.value)
            var v = isNaN(n) ? String(led.m.value === undefined ? "" : led.m.value) : n.toFixed(Number(led.m.decimals) || 0)
            return led.m.unit ? v + " " + led.m.unit : v
        }
    }
    MomentaryArea { anchors.fill: parent; m: led.m; bridge: led.bridge }
}
