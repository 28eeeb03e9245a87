import QtQuick 2.15
import "../Util.js" as U

Rectangle {
    id: field
    property var m: ({})
    property var bridge
    readonly property string value: m.value !== undefined && m.value !== null ? String(m.value) : ""
    readonly property bool password: U.truthy(m.password)
    readonly property bool captured: !!bridge && bridge.captureKind === "field" && bridge.captureElementId === String(m.id || "")
    readonly property string shown: {
        // A password shows 8 dots up to 8 characters and 16 beyond.
        if (password)
            return value.length === 0 ? "" : "•".repeat(value.length <= 8 ? 8 : 16)
        return value
    }
    readonly property bool inputEnabled: U.inputEnabled(m)
    visible: m.visible !== false
    opacity: inputEnabled ? 1 : 0.5
    color: U.color(m.background, "#64748B")
    radius: 4
    Text {
        objectName: "stringInputText"
        anchors.fill: parent; anchors.leftMargin: 6; anchors.rightMargin: 6
        verticalAlignment: Text.AlignVCenter
        color: U.color(field.m.color, "#F9FAFB")
        font.pixelSize: U.num(field.m.fontSize, 16)
        elide: Text.ElideRight
        text: field.shown
    }
    Text {
        objectName: "stringInputPlaceholder"
        anchors.fill: parent; anchors.leftMargin: 6; anchors.rightMargin: 6
        visible: field.value === "" && U.text(field.m.placeholder, "") !== ""
        verticalAlignment: Text.AlignVCenter
        color: "#CBD5E1"
        font.pixelSize: U.num(field.m.fontSize, 16)
        font.italic: true
        elide: Text.ElideRight
        text: U.text(field.m.placeholder, "")
    }
    // The frame lies over the text so a long value never hides it.
    Rectangle {
        objectName: "stringInputFrame"
        anchors.fill: parent
        color: "transparent"
        radius: parent.radius
        border.color: field.captured ? "#38BDF8" : U.color(field.m.stroke, "#404040")
        border.width: field.captured ? 3 : U.num(field.m.strokeWidth, 2)
    }
    MouseArea { anchors.fill: parent; enabled: field.inputEnabled && !!field.bridge; onClicked: field.bridge.click(String(field.m.id || "")) }
}
