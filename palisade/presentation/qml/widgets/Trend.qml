import QtQuick 2.15
import "../Util.js" as U

Canvas {
    id: trend
    property var m: ({})
    property var bridge
    readonly property bool history: U.truthy(m.historyMode)
    visible: m.visible !== false
    onMChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = U.color(m.background, "#0F172A")
        ctx.fillRect(0, 0, width, height)
        ctx.strokeStyle = "#334155"
        ctx.lineWidth = 1
        for (var g = 1; g <= 4; ++g) {
            var gy = Math.round(height * g / 5) + 0.5
            ctx.beginPath(); ctx.moveTo(0, gy); ctx.lineTo(width, gy); ctx.stroke()
        }
        var pens = U.list(m.penTags), colors = U.list(m.penColors)
        var fallback = ["#22C55E", "#3B82F6", "#F59E0B", "#EF4444"]
        var samples = m.samples || {}, times = m.sampleTimes || {}
        var lo = U.num(m.min, 0), hi = U.num(m.max, 100)
        // With history, a pen whose time list matches its values follows the times.
        var t0 = Infinity, t1 = -Infinity
        for (var p = 0; p < pens.length && history; ++p) {
            var ts = U.list(times[pens[p]])
            if (ts.length !== U.list(samples[pens[p]]).length)
                continue
            for (var k = 0; k < ts.length; ++k) { t0 = Math.min(t0, Number(ts[k])); t1 = Math.max(t1, Number(ts[k])) }
        }
        ctx.lineWidth = 2
        for (var i = 0; i < pens.length; ++i) {
            var values = U.list(samples[pens[i]]), stamps = U.list(times[pens[i]])
            if (values.length === 0)
                continue
            var timed = history && stamps.length === values.length && t1 > t0
            ctx.strokeStyle = U.color(colors[i], fallback[i % fallback.length])
            ctx.beginPath()
            for (var n = 0; n < values.length; ++n) {
                var x = timed ? (Number(stamps[n]) - t0) / (t1 - t0) * width
                              : (values.length > 1 ? n / (values.length - 1) * width : width / 2)
                var y = height - U.ratio(values[n], lo, hi) * height
                if (n === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y)
            }
            ctx.stroke()
        }
    }
    Text {
        objectName: "trendHistoryMark"
        visible: trend.history
        anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 4
        text: "H"; color: "#F59E0B"; font.pixelSize: 12; font.bold: true
    }
}
