import QtQuick 2.15
import "../Util.js" as U

Rectangle {
    id: area
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    color: U.color(m.background, "transparent")
    border.color: U.color(m.stroke, "#475569"); border.width: U.num(m.strokeWidth, 0)
    radius: 4
    clip: true
    Text {
        objectName: "textAreaText"
        anchors.fill: parent; anchors.margins: 6
        text: U.text(area.m.text, "")
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        verticalAlignment: Text.AlignTop
        horizontalAlignment: U.align(area.m.align) === "center" ? Text.AlignHCenter : (U.align(area.m.align) === "right" ? Text.AlignRight : Text.AlignLeft)
        color: U.color(area.m.color, "#E5E7EB")
        font.pixelSize: U.num(area.m.fontSize, 14)
    }
}
