import QtQuick 2.15

Item {
    id: group
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    Rectangle {
        anchors.fill: parent; anchors.topMargin: 8
        color: group.m.background ? group.m.background : "transparent"
        border.color: group.m.stroke ? group.m.stroke : "#64748B"
        border.width: group.m.strokeWidth !== undefined ? Number(group.m.strokeWidth) : 1
        radius: 4
    }
    Rectangle {
        x: 10; height: 16; width: caption.implicitWidth + 8
        // The title cuts the frame line with the colour behind it.
        objectName: "groupTitleBack"
        color: group.m.background ? group.m.background
               : (group.bridge && group.bridge.background ? group.bridge.background : "#1E1E1E")
        visible: caption.text !== ""
        Text {
            id: caption
            anchors.centerIn: parent
            text: group.m.title !== undefined ? String(group.m.title) : (group.m.text !== undefined ? String(group.m.text) : "")
            color: group.m.color ? group.m.color : "#CBD5E1"
            font.pixelSize: Number(group.m.fontSize) || 12
        }
    }
}
