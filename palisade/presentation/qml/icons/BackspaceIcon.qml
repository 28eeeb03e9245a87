import QtQuick 2.15

// Drawn, so that the panel's font needs no glyph for it.
Canvas {
    property color color: "white"
    width: 24; height: 16
    onColorChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = color
        ctx.lineWidth = 1.6
        ctx.lineJoin = "round"
        var w = width, h = height
        ctx.beginPath()
        ctx.moveTo(w * 0.3, 1); ctx.lineTo(w - 1, 1); ctx.lineTo(w - 1, h - 1); ctx.lineTo(w * 0.3, h - 1)
        ctx.lineTo(1, h / 2); ctx.closePath(); ctx.stroke()
        ctx.beginPath()
        ctx.moveTo(w * 0.48, h * 0.3); ctx.lineTo(w * 0.78, h * 0.7)
        ctx.moveTo(w * 0.78, h * 0.3); ctx.lineTo(w * 0.48, h * 0.7)
        ctx.stroke()
    }
}
