import QtQuick 2.15
import "../Util.js" as U

Item {
    id: box
    property var m: ({})
    property var bridge
    readonly property bool on: U.truthy(m.active)
    readonly property bool inputEnabled: U.inputEnabled(m)
    visible: m.visible !== false
    opacity: inputEnabled ? 1 : 0.5
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle {
            objectName: "checkBoxMark"
            width: Math.min(box.height, 22); height: width; radius: 4
            color: box.on ? U.color(box.m.colorOn, "#3B82F6") : "transparent"
            border.color: "#94A3B8"; border.width: 1
            Text { anchors.centerIn: parent; text: "✓"; visible: box.on; color: "white"; font.pixelSize: parent.height - 6 }
        }
        Text {
            text: U.text(box.m.text, "")
            color: U.color(box.m.color, "#E5E7EB")
            font.pixelSize: U.num(box.m.fontSize, 14)
        }
    }
    MouseArea { anchors.fill: parent; enabled: box.inputEnabled && !!box.bridge; onClicked: box.bridge.click(String(box.m.id || "")) }
}
