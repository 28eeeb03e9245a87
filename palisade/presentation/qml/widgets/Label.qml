import QtQuick 2.15
import "../Util.js" as U

Rectangle {
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    color: m.background ? m.background : "transparent"
    radius: Number(m.radius) || 0
    Text {
        anchors.fill: parent; anchors.margins: 4
        text: m.text !== undefined ? String(m.text) : (m.value !== undefined ? String(m.value) : "")
        color: U.color(m.color, "#F5F5F5")
        font.pixelSize: Number(m.fontSize) || 16
        font.bold: U.truthy(m.bold)
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: U.align(m.align) === "center" ? Text.AlignHCenter : (U.align(m.align) === "right" ? Text.AlignRight : Text.AlignLeft)
    }
}
