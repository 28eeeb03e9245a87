import QtQuick 2.15
import "../Util.js" as U

Canvas {
    id: code
    property var m: ({})
    property var bridge
    readonly property bool qr: String(m.type || "") === "QrCode"
    readonly property bool showText: !qr && m.showText !== false && m.showText !== "false" && m.showText !== 0 && m.showText !== "0"
    readonly property string caption: U.text(m.codeText !== undefined ? m.codeText : m.text, "")
    visible: m.visible !== false
    onMChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = U.color(m.background, "#F8FAFC")
        ctx.fillRect(0, 0, width, height)
        var modules = U.text(m.modules, "")
        var cols = Math.round(U.num(m.moduleW, 0)), rows = Math.round(U.num(m.moduleH, 0))
        if (cols < 1 || rows < 1 || modules.length < cols * rows)
            return
        var quiet = qr ? 2 : 0
        var areaH = showText ? Math.max(0, height - 16) : height
        var cw = width / (cols + 2 * quiet), ch = areaH / (rows + 2 * quiet)
        var ox = 0, oy = 0
        if (qr) {
            // Square modules, centred.
            cw = ch = Math.min(cw, ch)
            ox = (width - cw * (cols + 4)) / 2
            oy = (areaH - ch * (rows + 4)) / 2
        }
        ctx.fillStyle = U.color(m.color, "#111827")
        for (var y = 0; y < rows; ++y) {
            for (var x = 0; x < cols; ++x) {
                if (modules.charAt(y * cols + x) !== "1")
                    continue
                // Whole-pixel edges: neighbouring modules neither overlap nor leave seams.
                var x0 = Math.round(ox + (x + quiet) * cw), x1 = Math.round(ox + (x + quiet + 1) * cw)
                var y0 = Math.round(oy + (y + quiet) * ch), y1 = Math.round(oy + (y + quiet + 1) * ch)
                ctx.fillRect(x0, y0, x1 - x0, y1 - y0)
            }
        }
    }
    Text {
        visible: code.showText
        anchors.bottom: parent.bottom
        width: parent.width; height: 16
        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: code.caption
        color: U.color(code.m.color, "#111827")
        font.pixelSize: 12
    }
}
