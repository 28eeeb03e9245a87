import QtQuick 2.15
import "../Util.js" as U

Canvas {
    id: shape
    property var m: ({})
    property var bridge
    readonly property string type: String(m.type || "Rectangle")
    readonly property bool pipe: type === "Pipe"
    readonly property bool flowShown: pipe && m.showFlow !== false && m.showFlow !== "false" && m.showFlow !== 0 && m.showFlow !== "0"
    readonly property bool flowing: flowShown && (m.flow !== undefined && m.flow !== null ? U.truthy(m.flow) : U.truthy(m.active))
    property real flowOffset: 0
    property real lastMs: 0
    visible: m.visible !== false
    onMChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onFlowOffsetChanged: requestPaint()
    Timer {
        interval: 50; repeat: true; running: shape.flowing && shape.visible
        onRunningChanged: shape.lastMs = Date.now()
        onTriggered: {
            var now = Date.now()
            var dir = ["reverse", "back", "left", "up"].indexOf(String(shape.m.flowDirection || "").toLowerCase()) >= 0 ? 1 : -1
            shape.flowOffset = (shape.flowOffset + dir * U.num(shape.m.flowSpeed, 40) * (now - shape.lastMs) / 1000) % 1000
            shape.lastMs = now
        }
    }
    // Qt's canvas measures dash patterns in line widths, as QPen does.
    function dashes(style, w) {
        var s = String(style || "solid").toLowerCase()
        var dot = Math.max(1, 0.8 * w) / w
        if (s === "dash" || s === "dashed") return [3, 2]
        if (s === "dot" || s === "dotted") return [dot, 1.6]
        if (s === "dashdot" || s === "dash-dot") return [3, 1.5, dot, 1.5]
        if (s === "dashdotdot" || s === "dash-dot-dot") return [3, 1.5, dot, 1.5, dot, 1.5]
        return []
    }
    // "x,y" pairs in fractions of the box, separated by ";" or "|".
    function points() {
        var list = []
        var raw = m.points
        if (typeof raw === "string" && raw.trim() !== "") {
            var parts = raw.trim().split(/[;|]+/)
            for (var i = 0; i < parts.length; ++i) {
                var xy = parts[i].trim().split(/[\s,]+/)
                if (xy.length === 2 && !isNaN(Number(xy[0])) && !isNaN(Number(xy[1])))
                    list.push({x: Number(xy[0]) * width, y: Number(xy[1]) * height})
            }
        }
        return list
    }
    function centreLine() {
        return height > width ? [{x: width / 2, y: 0}, {x: width / 2, y: height}] : [{x: 0, y: height / 2}, {x: width, y: height / 2}]
    }
    function trace(ctx, pts, close) {
        ctx.beginPath()
        for (var i = 0; i < pts.length; ++i) {
            if (i === 0) ctx.moveTo(pts[i].x, pts[i].y); else ctx.lineTo(pts[i].x, pts[i].y)
        }
        if (close) ctx.closePath()
    }
    function triangle(direction) {
        var d = String(direction || "right").toLowerCase(), w = width, h = height
        if (d === "left") return [{x: w, y: 0}, {x: 0, y: h / 2}, {x: w, y: h}]
        if (d === "up") return [{x: w / 2, y: 0}, {x: w, y: h}, {x: 0, y: h}]
        if (d === "down") return [{x: 0, y: 0}, {x: w, y: 0}, {x: w / 2, y: h}]
        return [{x: 0, y: 0}, {x: w, y: h / 2}, {x: 0, y: h}]
    }
    function arrow(direction) {
        var d = String(direction || "right").toLowerCase()
        var along = d === "up" || d === "down" ? height : width, across = d === "up" || d === "down" ? width : height
        var head = Math.min(along * 0.45, across), t = across * 0.35
        // Drawn pointing right in (along, across) space, then turned.
        var base = [{a: 0, c: (across - t) / 2}, {a: along - head, c: (across - t) / 2}, {a: along - head, c: 0}, {a: along, c: across / 2},
                    {a: along - head, c: across}, {a: along - head, c: (across + t) / 2}, {a: 0, c: (across + t) / 2}]
        var out = []
        for (var i = 0; i < base.length; ++i) {
            var p = base[i]
            if (d === "left") out.push({x: along - p.a, y: p.c})
            else if (d === "up") out.push({x: p.c, y: along - p.a})
            else if (d === "down") out.push({x: p.c, y: p.a})
            else out.push({x: p.a, y: p.c})
        }
        return out
    }
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        if (type === "Hotspot" || width <= 0 || height <= 0)
            return
        var lineLike = type === "Line" || type === "Polyline" || type === "Pipe"
        var sw = U.num(m.strokeWidth, type === "Arc" ? 3 : (lineLike ? 2 : 0))
        var stroke = U.color(m.stroke, U.color(m.color, "#94A3B8"))
        var fill = U.color(m.background, "")
        ctx.lineJoin = "round"
        ctx.lineWidth = Math.max(sw, 0.5)
        ctx.strokeStyle = stroke
        ctx.setLineDash(dashes(m.lineStyle, Math.max(sw, 1)))
        if (type === "Arrow" || type === "Triangle") {
            trace(ctx, type === "Arrow" ? arrow(m.direction) : triangle(m.direction), true)
            ctx.fillStyle = fill !== "" ? fill : (U.color(m.stroke, "") !== "" ? m.stroke : U.color(m.color, "#94A3B8"))
            ctx.fill()
            return
        }
        if (type === "Arc") {
            var r = Math.min(width, height) / 2 - sw
            if (r <= 0)
                return
            var start = U.num(m.startAngle, -90) * Math.PI / 180
            var span = U.num(m.spanAngle, 270) * (m.ratio !== undefined && m.ratio !== null && m.ratio !== "" ? Math.max(0, Math.min(1, U.num(m.ratio, 1))) : 1) * Math.PI / 180
            var cx = width / 2, cy = height / 2
            if (U.truthy(m.pie)) {
                ctx.fillStyle = fill !== "" ? fill : "#1F2937"
                ctx.beginPath(); ctx.arc(cx, cy, r, 0, 2 * Math.PI); ctx.fill()
                ctx.fillStyle = stroke
                ctx.beginPath(); ctx.moveTo(cx, cy); ctx.arc(cx, cy, r, start, start + span, span < 0); ctx.closePath(); ctx.fill()
                return
            }
            ctx.beginPath(); ctx.arc(cx, cy, r, start, start + span, span < 0); ctx.stroke()
            return
        }
        if (pipe) {
            var line = points()
            if (line.length < 2) line = centreLine()
            var body = Math.max(2, U.num(m.strokeWidth, 12))
            ctx.setLineDash([])
            ctx.lineCap = "butt"
            ctx.strokeStyle = U.color(m.stroke, "#334155"); ctx.lineWidth = body + 2
            trace(ctx, line, false); ctx.stroke()
            ctx.strokeStyle = U.color(m.background, "#64748B"); ctx.lineWidth = body
            trace(ctx, line, false); ctx.stroke()
            if (m.showJoints !== false && m.showJoints !== "false" && m.showJoints !== 0 && m.showJoints !== "0") {
                ctx.fillStyle = U.color(m.stroke, "#334155")
                for (var j = 1; j < line.length - 1; ++j)
                    ctx.fillRect(line[j].x - body / 2 - 3, line[j].y - body / 2 - 3, body + 6, body + 6)
            }
            if (flowShown) {
                var fw = Math.max(1.5, U.num(m.flowWidth, Math.max(2, 0.35 * body)))
                ctx.strokeStyle = U.color(m.flowColor, "#38BDF8"); ctx.lineWidth = fw
                ctx.setLineDash([3, 3])
                ctx.lineDashOffset = flowOffset / fw
                trace(ctx, line, false); ctx.stroke()
            }
            return
        }
        if (type === "Line" || type === "Polyline") {
            var pts = points()
            trace(ctx, pts.length >= 2 ? pts : centreLine(), false)
            ctx.stroke()
            return
        }
        if (type === "Polygon") {
            var poly = points()
            if (poly.length < 3 || U.truthy(m.regular)) {
                // A regular polygon from the top.
                poly = []
                var sides = Math.max(3, Math.round(U.num(m.sides, 6)))
                var rx = width / 2 - sw / 2, ry = height / 2 - sw / 2
                for (var k = 0; k < sides; ++k) {
                    var a = -Math.PI / 2 + 2 * Math.PI * k / sides
                    poly.push({x: width / 2 + rx * Math.cos(a), y: height / 2 + ry * Math.sin(a)})
                }
            }
            trace(ctx, poly, true)
        } else if (type === "Ellipse") {
            ctx.beginPath()
            ctx.ellipse(sw / 2, sw / 2, width - sw, height - sw)
        } else {
            ctx.beginPath()
            ctx.rect(sw / 2, sw / 2, width - sw, height - sw)
        }
        if (fill !== "") {
            ctx.fillStyle = fill
            ctx.fill()
        }
        if (sw > 0)
            ctx.stroke()
    }
    MouseArea { anchors.fill: parent; enabled: shape.type === "Hotspot" && U.inputEnabled(shape.m); onClicked: shape.bridge.click(String(shape.m.id || "")) }
}
