import QtQuick 2.15

Rectangle {
    id: field
    property var m: ({})
    property var bridge
    readonly property string shown: {
        var v = field.m.value !== undefined && field.m.value !== null ? String(field.m.value) : ""
        // A password shows 8 dots up to 8 characters and 16 beyond.
        if (field.m.password === true || field.m.password === "true")
            return v.length === 0 ? "" : "•".repeat(v.length <= 8 ? 8 : 16)
        return v
    }
    visible: m.visible !== false
    opacity: m.enable === false ? 0.5 : 1
    color: m.background ? m.background : "#0F172A"
    border.color: bridge && bridge.captureElementId === m.id ? "#38BDF8" : "#475569"
    border.width: 1; radius: 4
    Text {
        objectName: "stringInputText"
        anchors.fill: parent; anchors.leftMargin: 6
        verticalAlignment: Text.AlignVCenter
        color: m.color ? m.color : "#F9FAFB"
        font.pixelSize: Number(m.fontSize) || 16
        elide: Text.ElideRight
        text: field.shown
    }
    MouseArea { anchors.fill: parent; enabled: field.m.enable !== false; onClicked: field.bridge.click(field.m.id) }
}
