import QtQuick 2.15

Rectangle {
    property var m: ({})
    property var bridge
    readonly property bool on: m.active === true || m.value === true || Number(m.value) > 0
    visible: m.visible !== false
    radius: Math.min(width, height) / 2
    color: on ? (m.onColor ? m.onColor : "#22C55E") : (m.offColor ? m.offColor : "#374151")
    border.color: "#111827"; border.width: 1
}
