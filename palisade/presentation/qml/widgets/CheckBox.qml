import QtQuick 2.15

Item {
    id: box
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    opacity: m.enable === false ? 0.5 : 1
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle {
            width: Math.min(box.height, 22); height: width; radius: 4
            color: box.m.active === true ? (box.m.colorOn ? box.m.colorOn : "#3B82F6") : "transparent"
            border.color: "#94A3B8"; border.width: 1
            Text { anchors.centerIn: parent; text: "✓"; visible: box.m.active === true; color: "white"; font.pixelSize: parent.height - 6 }
        }
        Text {
            text: box.m.text !== undefined ? String(box.m.text) : ""
            color: box.m.color ? box.m.color : "#E5E7EB"
            font.pixelSize: Number(box.m.fontSize) || 14
        }
    }
    MouseArea { anchors.fill: parent; enabled: box.m.enable !== false; onClicked: box.bridge.click(box.m.id) }
}
