import QtQuick 2.15
import "../Util.js" as U

Canvas {
    id: dial
    property var m: ({})
    property var bridge
    property date now: new Date()
    visible: m.visible !== false
    Timer { interval: 200; repeat: true; running: dial.visible; onTriggered: { dial.now = new Date(); dial.requestPaint() } }
    onMChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var c = U.color(m.color, "#334155")
        var r = Math.min(width, height) / 2 - 2
        if (r <= 2)
            return
        var cx = width / 2, cy = height / 2
        ctx.strokeStyle = c
        ctx.fillStyle = c
        ctx.lineWidth = Math.max(1, r / 30)
        ctx.beginPath(); ctx.arc(cx, cy, r, 0, 2 * Math.PI); ctx.stroke()
        for (var i = 0; i < 12; ++i) {
            var a = i * Math.PI / 6
            var inner = i % 3 === 0 ? r * 0.82 : r * 0.9
            ctx.beginPath()
            ctx.moveTo(cx + inner * Math.sin(a), cy - inner * Math.cos(a))
            ctx.lineTo(cx + r * 0.97 * Math.sin(a), cy - r * 0.97 * Math.cos(a))
            ctx.stroke()
        }
        var s = now.getSeconds(), mi = now.getMinutes() + s / 60, h = (now.getHours() % 12) + mi / 60
        function hand(turn, length, lw) {
            var a = turn * 2 * Math.PI
            ctx.lineWidth = lw
            ctx.beginPath(); ctx.moveTo(cx, cy)
            ctx.lineTo(cx + length * Math.sin(a), cy - length * Math.cos(a)); ctx.stroke()
        }
        ctx.lineCap = "round"
        hand(h / 12, r * 0.5, Math.max(2, r / 12))
        hand(mi / 60, r * 0.75, Math.max(1.5, r / 18))
        ctx.strokeStyle = "#EF4444"
        hand(s / 60, r * 0.85, Math.max(1, r / 40))
        ctx.beginPath(); ctx.arc(cx, cy, Math.max(2, r / 20), 0, 2 * Math.PI); ctx.fill()
    }
}
