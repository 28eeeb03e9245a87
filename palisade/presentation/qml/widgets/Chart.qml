import QtQuick 2.15
import "../Util.js" as U

Canvas {
    id: chart
    property var m: ({})
    property var bridge
    readonly property bool legend: m.showLegend !== false && m.showLegend !== "false"
    function palette() {
        var named = {"primary": "#3B82F6", "warning": "#F59E0B", "danger": "#EF4444", "lampOn": "#22C55E"}
        var list = []
        var raw = U.text(m.colors, "").split(",")
        for (var i = 0; i < raw.length; ++i) {
            var c = raw[i].trim()
            if (c !== "")
                list.push(named[c] !== undefined ? named[c] : c)
        }
        return list.length > 0 ? list : ["#3B82F6", "#F59E0B", "#EF4444"]
    }
    visible: m.visible !== false
    onMChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var items = U.list(m.chartItems)
        if (items.length === 0 || width <= 0 || height <= 0)
            return
        var colors = palette()
        var values = [], sum = 0, top = 0
        for (var i = 0; i < items.length; ++i) {
            var v = Math.max(0, U.num(items[i].value, 0))
            values.push(v); sum += v; top = Math.max(top, v)
        }
        ctx.font = "11px sans-serif"
        var type = String(m.chartType || "bar").toLowerCase()
        if (type === "pie" || type === "fan" || type === "donut") {
            var room = legend ? Math.min(90, width * 0.35) : 0
            var r = Math.max(0, Math.min(width - room, height) / 2 - 2)
            var cx = (width - room) / 2, cy = height / 2
            var a = -Math.PI / 2
            for (var p = 0; p < values.length && sum > 0; ++p) {
                var span = values[p] / sum * 2 * Math.PI
                ctx.fillStyle = colors[p % colors.length]
                ctx.beginPath(); ctx.moveTo(cx, cy); ctx.arc(cx, cy, r, a, a + span); ctx.closePath(); ctx.fill()
                a += span
            }
            if (legend) {
                for (var l = 0; l < items.length; ++l) {
                    var ly = 4 + l * 16
                    ctx.fillStyle = colors[l % colors.length]
                    ctx.fillRect(width - room + 4, ly, 10, 10)
                    ctx.fillStyle = U.color(m.color, "#E5E7EB")
                    ctx.fillText(U.text(items[l].name, ""), width - room + 18, ly + 9)
                }
            }
            return
        }
        var label = legend ? 18 : 0
        var n = values.length
        var barW = Math.max(4, (width - 4 * (n - 1)) / n)
        var plotH = height - label
        for (var b = 0; b < n; ++b) {
            var x = b * (barW + 4)
            var h = top > 0 ? values[b] / top * plotH : 0
            ctx.fillStyle = colors[b % colors.length]
            ctx.fillRect(x, plotH - h, barW, h)
            if (legend) {
                var name = U.text(items[b].name, "")
                ctx.fillStyle = U.color(m.color, "#E5E7EB")
                ctx.fillText(name, x + (barW - ctx.measureText(name).width) / 2, height - 5)
            }
        }
    }
}
