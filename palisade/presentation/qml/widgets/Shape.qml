import QtQuick 2.15

Canvas {
    id: shape
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    onMChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    function points() {
        var list = []
        var raw = m.points
        if (typeof raw === "string" && raw.trim() !== "") {
            var parts = raw.trim().split(/[\s;]+/)
            for (var i = 0; i < parts.length; ++i) {
                var xy = parts[i].split(",")
                if (xy.length === 2)
                    list.push({x: Number(xy[0]), y: Number(xy[1])})
            }
        } else if (raw && raw.length !== undefined) {
            for (var j = 0; j < raw.length; ++j)
                list.push({x: Number(raw[j].x !== undefined ? raw[j].x : raw[j][0]), y: Number(raw[j].y !== undefined ? raw[j].y : raw[j][1])})
        }
        return list
    }
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var t = String(m.type || "Rectangle")
        var lw = m.lineWidth !== undefined ? Number(m.lineWidth) : 2
        ctx.lineWidth = lw
        ctx.strokeStyle = m.borderColor ? m.borderColor : (m.color ? m.color : "#94A3B8")
        ctx.fillStyle = m.fill ? m.fill : (m.background ? m.background : "transparent")
        var w = width, h = height
        ctx.beginPath()
        if (t === "Ellipse") {
            ctx.ellipse(lw / 2, lw / 2, w - lw, h - lw)
        } else if (t === "Line" || t === "Arrow" || t === "Pipe") {
            ctx.moveTo(0, h / 2); ctx.lineTo(w, h / 2)
        } else if (t === "Triangle") {
            ctx.moveTo(w / 2, 0); ctx.lineTo(w, h); ctx.lineTo(0, h); ctx.closePath()
        } else if (t === "Polygon" || t === "Polyline") {
            var pts = points()
            if (pts.length < 2 && t === "Polygon") {
                // No points: a hexagon filling the box.
                for (var k = 0; k < 6; ++k) {
                    var a = Math.PI / 3 * k
                    var px = w / 2 + (w / 2 - lw) * Math.cos(a), py = h / 2 + (h / 2 - lw) * Math.sin(a)
                    if (k === 0) ctx.moveTo(px, py); else ctx.lineTo(px, py)
                }
                ctx.closePath()
            } else {
                for (var n = 0; n < pts.length; ++n) {
                    if (n === 0) ctx.moveTo(pts[n].x, pts[n].y); else ctx.lineTo(pts[n].x, pts[n].y)
                }
                if (t === "Polygon") ctx.closePath()
            }
        } else {
            ctx.rect(lw / 2, lw / 2, w - lw, h - lw)
        }
        if (t !== "Line" && t !== "Polyline" && t !== "Arrow" && t !== "Pipe")
            ctx.fill()
        ctx.stroke()
    }
    MouseArea { anchors.fill: parent; enabled: shape.m.type === "Hotspot"; onClicked: shape.bridge.click(shape.m.id) }
}
