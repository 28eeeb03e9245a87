import QtQuick 2.15
import "../Util.js" as U

Item {
    id: radio
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle {
            width: Math.min(radio.height, 22); height: width; radius: width / 2
            color: "transparent"
            border.color: U.truthy(radio.m.active) ? U.color(radio.m.colorOn, "#3B82F6") : "#94A3B8"; border.width: 2
            Rectangle {
                objectName: "radioDot"
                anchors.centerIn: parent
                visible: U.truthy(radio.m.active)
                width: parent.width / 2; height: width; radius: width / 2
                color: U.color(radio.m.colorOn, "#3B82F6")
            }
        }
        Text {
            text: U.text(radio.m.text, "")
            color: U.color(radio.m.color, "#E5E7EB")
            font.pixelSize: U.num(radio.m.fontSize, 14)
        }
    }
    MouseArea { anchors.fill: parent; enabled: U.inputEnabled(radio.m); onClicked: radio.bridge.click(String(radio.m.id || "")) }
}
