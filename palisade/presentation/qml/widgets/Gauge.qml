import QtQuick 2.15
import ".."
import "../Util.js" as U

Canvas {
    id: gauge
    property var m: ({})
    property var bridge
    readonly property real lo: U.num(m.min, 0)
    readonly property real hi: U.num(m.max, 100)
    readonly property real target: U.num(m.value, lo)
    // The needle eases towards the value: 0.45 of the rest every 13 ms.
    property real shown: target
    readonly property bool moving: Math.abs(target - shown) > 0.05
    visible: m.visible !== false
    Component.onCompleted: shown = target
    Timer {
        interval: 13; repeat: true; running: gauge.visible && gauge.moving
        onTriggered: {
            gauge.shown += 0.45 * (gauge.target - gauge.shown)
        }
    }
    onShownChanged: requestPaint()
    onMChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var r = Math.min(width, height) / 2 - 4
        if (r <= 4)
            return
        var cx = width / 2, cy = height / 2
        var ratio = U.ratio(shown, lo, hi)
        var lw = Math.max(3, r / 7)
        ctx.fillStyle = U.color(m.background, "#1F2937")
        ctx.beginPath(); ctx.arc(cx, cy, r + 3, 0, 2 * Math.PI); ctx.fill()
        var start = 135 * Math.PI / 180, sweep = 270 * Math.PI / 180
        ctx.lineWidth = lw
        ctx.lineCap = "butt"
        ctx.strokeStyle = "#374151"
        ctx.beginPath(); ctx.arc(cx, cy, r - lw / 2, start, start + sweep); ctx.stroke()
        if (ratio > 0) {
            ctx.strokeStyle = U.color(m.color, "#22C55E")
            ctx.beginPath(); ctx.arc(cx, cy, r - lw / 2, start, start + sweep * ratio); ctx.stroke()
        }
        var a = (225 - 270 * ratio) * Math.PI / 180
        ctx.strokeStyle = "#F5F5F5"
        ctx.lineWidth = Math.max(2, r / 25)
        ctx.lineCap = "round"
        ctx.beginPath(); ctx.moveTo(cx, cy); ctx.lineTo(cx + (r - lw * 1.5) * Math.cos(a), cy - (r - lw * 1.5) * Math.sin(a)); ctx.stroke()
        ctx.fillStyle = "#F5F5F5"
        ctx.beginPath(); ctx.arc(cx, cy, Math.max(3, r / 14), 0, 2 * Math.PI); ctx.fill()
    }
    Text {
        objectName: "gaugeValue"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 2 + Math.min(parent.width, parent.height) * 0.18
        text: U.valueText(gauge.m.value, U.num(gauge.m.decimals, 0), gauge.m.unit)
        color: "#F5F5F5"
        font.pixelSize: Math.max(10, Math.min(parent.width, parent.height) / 8)
    }
    MomentaryArea { anchors.fill: parent; m: gauge.m; bridge: gauge.bridge }
}
