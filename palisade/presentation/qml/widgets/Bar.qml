import QtQuick 2.15
import ".."
import "../Util.js" as U

Rectangle {
    id: bar
    property var m: ({})
    property var bridge
    readonly property string type: String(m.type || "Bar")
    readonly property real ratio: U.ratio(m.value, U.num(m.min, 0), U.num(m.max, 100))
    readonly property bool vertical: height >= width
    // A value stick keeps room on the right for its five ticks.
    readonly property bool scale: type === "ValueStick" && U.truthy(m.showScale)
    readonly property real stickWidth: scale ? Math.max(0, width - 10) : width
    visible: m.visible !== false
    color: "transparent"
    Rectangle {
        id: track
        objectName: "barTrack"
        width: bar.stickWidth; height: bar.height
        color: U.color(bar.m.background, "#1F2937")
        radius: 3
        Rectangle {
            objectName: "barFill"
            color: U.color(bar.m.color, "#22C55E")
            radius: 3
            x: 0
            y: bar.vertical ? track.height * (1 - bar.ratio) : 0
            width: bar.vertical ? track.width : track.width * bar.ratio
            height: bar.vertical ? track.height * bar.ratio : track.height
        }
    }
    Repeater {
        model: bar.scale ? 5 : 0
        Rectangle {
            objectName: "barTick" + index
            x: bar.stickWidth + 1; width: Math.max(1, bar.width - bar.stickWidth - 2); height: 1
            y: Math.min(bar.height - 1, Math.round((bar.height - 1) * (1 - 0.25 * index)))
            color: "#A3A3A3"
        }
    }
    Text {
        objectName: "barPercent"
        anchors.centerIn: track
        visible: bar.type === "ProgressBar" && bar.m.showPercent !== false && String(bar.m.showPercent).toLowerCase() !== "false"
        text: U.num(bar.m.percent, Math.round(bar.ratio * 100)) + "%"
        color: "white"; font.pixelSize: Math.max(10, Math.min(16, track.height - 4))
    }
    MomentaryArea { anchors.fill: parent; m: bar.m; bridge: bar.bridge }
}
