import QtQuick 2.15

Canvas {
    property color color: "#9CA3AF"
    width: 10; height: 6
    onColorChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = color
        ctx.beginPath()
        ctx.moveTo(0, 0); ctx.lineTo(width, 0); ctx.lineTo(width / 2, height); ctx.closePath()
        ctx.fill()
    }
}
