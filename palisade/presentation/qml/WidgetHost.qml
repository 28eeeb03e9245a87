import QtQuick 2.15

// Element types without a widget of their own: the type's name in a grey frame.
Rectangle {
    property var m: ({})
    property var bridge
    color: "#1F2937"
    border.color: "#6B7280"; border.width: 1
    Text { anchors.centerIn: parent; text: String(m.type || ""); color: "#D1D5DB"; font.pixelSize: 12; elide: Text.ElideRight; width: parent.width - 4; horizontalAlignment: Text.AlignHCenter }
}
