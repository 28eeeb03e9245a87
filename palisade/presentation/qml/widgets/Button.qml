import QtQuick 2.15

Rectangle {
    id: button
    property var m: ({})
    property var bridge
    readonly property bool momentary: m.momentary === true || m.mode === "momentary"
    visible: m.visible !== false
    opacity: m.enable === false ? 0.5 : 1
    radius: Number(m.radius) || 6
    color: area.pressed ? Qt.darker(base, 1.3) : base
    readonly property color base: m.active === true && m.activeColor ? m.activeColor : (m.background ? m.background : "#2563EB")
    Text {
        anchors.centerIn: parent
        text: m.text !== undefined ? String(m.text) : (m.label !== undefined ? String(m.label) : "")
        color: m.color ? m.color : "white"
        font.pixelSize: Number(m.fontSize) || 16
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.m.enable !== false
        onPressed: if (button.momentary) button.bridge.momentary(button.m.id, true)
        onReleased: if (button.momentary) button.bridge.momentary(button.m.id, false)
        onCanceled: if (button.momentary) button.bridge.momentary(button.m.id, false)
        onClicked: if (!button.momentary) button.bridge.click(button.m.id)
    }
}
