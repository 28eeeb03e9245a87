import QtQuick 2.15
import "../Util.js" as U

Rectangle {
    id: box
    property var m: ({})
    property var bridge
    readonly property int fontSize: U.num(m.fontSize, 14)
    visible: m.visible !== false
    color: U.color(m.background, "#1F2937")
    border.color: "#475569"; border.width: 1
    clip: true
    ListView {
        id: list
        objectName: "listRows"
        anchors.fill: parent; anchors.margins: 1
        model: U.list(box.m.optionRows)
        boundsBehavior: Flickable.StopAtBounds
        delegate: Rectangle {
            objectName: "listRow" + index
            width: list.width; height: box.fontSize + 14
            color: U.truthy(modelData.selected) ? "#1D4ED8" : "transparent"
            Text {
                anchors.fill: parent; anchors.leftMargin: 8
                verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
                text: U.text(modelData.label, "")
                color: U.color(box.m.color, "#E5E7EB")
                font.pixelSize: box.fontSize
            }
            MouseArea {
                anchors.fill: parent
                enabled: U.inputEnabled(box.m)
                onClicked: box.bridge.enterValue(String(box.m.id || ""), index)
            }
        }
    }
}
