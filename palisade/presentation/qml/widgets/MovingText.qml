import QtQuick 2.15
import "../Util.js" as U

Item {
    id: marquee
    property var m: ({})
    property var bridge
    readonly property string direction: String(m.direction || "left").toLowerCase()
    readonly property bool vertical: direction === "up" || direction === "down"
    readonly property real speed: Math.max(1, U.num(m.speed, 40))
    // Distance travelled since the start, in pixels; wraps after one full pass.
    property real travelled: 0
    property real lastMs: 0
    visible: m.visible !== false
    clip: true
    Timer {
        interval: 33; repeat: true; running: marquee.visible
        onRunningChanged: marquee.lastMs = Date.now()
        onTriggered: {
            var now = Date.now()
            var span = (marquee.vertical ? marquee.height + label.height : marquee.width + label.width)
            marquee.travelled = span > 0 ? (marquee.travelled + marquee.speed * (now - marquee.lastMs) / 1000) % span : 0
            marquee.lastMs = now
        }
    }
    Text {
        id: label
        objectName: "movingText"
        text: U.text(marquee.m.text, "Scrolling text")
        color: U.color(marquee.m.color, "#F5F5F5")
        font.pixelSize: U.num(marquee.m.fontSize, 16)
        font.bold: U.truthy(marquee.m.bold)
        x: marquee.vertical ? (marquee.width - width) / 2
                            : (marquee.direction === "right" ? -width + marquee.travelled : marquee.width - marquee.travelled)
        y: !marquee.vertical ? (marquee.height - height) / 2
                             : (marquee.direction === "down" ? -height + marquee.travelled : marquee.height - marquee.travelled)
    }
}
