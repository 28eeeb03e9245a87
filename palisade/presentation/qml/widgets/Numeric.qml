import QtQuick 2.15
import ".."
import "../Util.js" as U

Rectangle {
    id: field
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    color: U.color(m.background, "#64748B")
    border.color: U.color(m.stroke, "#404040"); border.width: U.num(m.strokeWidth, 1); radius: 4
    Text {
        objectName: "numericText"
        anchors.fill: parent; anchors.leftMargin: 6; anchors.rightMargin: 6
        horizontalAlignment: U.align(field.m.align) === "left" ? Text.AlignLeft : (U.align(field.m.align) === "right" ? Text.AlignRight : Text.AlignHCenter)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: U.color(field.m.color, "#F9FAFB")
        font.pixelSize: U.num(field.m.fontSize, 16)
        font.bold: U.truthy(field.m.bold)
        text: {
            if (U.truthy(field.m.password))
                return field.m.value === undefined || field.m.value === null ? "" : "•".repeat(Math.min(12, String(field.m.value).length))
            return U.valueText(field.m.value, U.num(field.m.decimals, 1), field.m.unit)
        }
    }
    // The click opens the numeric pad through the bridge.
    MomentaryArea { anchors.fill: parent; m: field.m; bridge: field.bridge }
}
