import QtQuick 2.15
import "icons"

Rectangle {
    id: key
    property string label
    property bool accent: false
    signal clicked()
    width: 64; height: 44; radius: 6
    color: area.pressed ? "#475569" : (accent ? "#2563EB" : "#334155")
    readonly property bool backspace: label === "\u232B"
    Text { anchors.centerIn: parent; visible: !key.backspace; text: key.label; color: "white"; font.pixelSize: 16 }
    BackspaceIcon { anchors.centerIn: parent; visible: key.backspace }
    MouseArea { id: area; anchors.fill: parent; onClicked: key.clicked() }
}
