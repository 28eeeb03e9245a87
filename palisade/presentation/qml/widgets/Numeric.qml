import QtQuick 2.15

Rectangle {
    id: field
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    opacity: m.enable === false ? 0.5 : 1
    color: m.background ? m.background : "#0F172A"
    border.color: "#475569"; border.width: 1; radius: 4
    Text {
        anchors.fill: parent; anchors.rightMargin: 6
        horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter
        color: m.color ? m.color : "#F9FAFB"
        font.pixelSize: Number(m.fontSize) || 16
        text: {
            var v = field.m.value
            if (v === undefined || v === null) return ""
            if (field.m.password === true) return "•".repeat(Math.min(12, String(v).length))
            var n = Number(v)
            return isNaN(n) ? String(v) : n.toFixed(field.m.decimals !== undefined ? Number(field.m.decimals) : 1)
        }
    }
    MouseArea { anchors.fill: parent; enabled: field.m.enable !== false; onClicked: field.bridge.click(field.m.id) }
}
