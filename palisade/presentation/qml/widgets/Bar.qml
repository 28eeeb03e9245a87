import QtQuick 2.15
import ".."

Rectangle {
    id: bar
    property var m: ({})
    property var bridge
    readonly property real lo: m.min !== undefined ? Number(m.min) : 0
    readonly property real hi: m.max !== undefined ? Number(m.max) : 100
    readonly property real ratio: hi > lo ? Math.max(0, Math.min(1, (Number(m.value) - lo) / (hi - lo))) || 0 : 0
    readonly property bool vertical: height >= width
    visible: m.visible !== false
    color: m.background ? m.background : "#1F2937"
    radius: 3
    Rectangle {
        color: bar.m.color ? bar.m.color : "#22C55E"
        radius: 3
        x: 0
        y: bar.vertical ? bar.height * (1 - bar.ratio) : 0
        width: bar.vertical ? bar.width : bar.width * bar.ratio
        height: bar.vertical ? bar.height * bar.ratio : bar.height
    }
    Text {
        anchors.centerIn: parent
        visible: bar.m.type === "ProgressBar" && bar.m.showPercent !== false
        text: Math.round(bar.ratio * 100) + "%"
        color: "white"; font.pixelSize: Math.max(10, Math.min(16, bar.height - 4))
    }
    MomentaryArea { anchors.fill: parent; m: bar.m; bridge: bar.bridge }
}
