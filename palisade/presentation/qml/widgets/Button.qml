import QtQuick 2.15
import ".."
import "../Util.js" as U

Rectangle {
    id: button
    property var m: ({})
    property var bridge
    readonly property string type: String(m.type || "Button")
    readonly property bool toggle: type === "ToggleButton"
    // A toggle shows the expected state at once until the payload agrees.
    property var expected: undefined
    readonly property bool payloadOn: U.truthy(m.active)
    readonly property bool shownOn: toggle && expected !== undefined ? expected : payloadOn
    onPayloadOnChanged: if (expected !== undefined && payloadOn === expected) expected = undefined
    readonly property bool stateHit: U.truthy(m.stateHit)
    readonly property string image: {
        if (stateHit && U.text(m.stateImage, "") !== "")
            return String(m.stateImage)
        var on = U.text(m.imageOn, ""), off = U.text(m.imageOff, "")
        return shownOn ? (on !== "" ? on : off) : (off !== "" ? off : on)
    }
    readonly property string caption: {
        if (stateHit && m.stateText !== undefined && m.stateText !== null)
            return String(m.stateText)
        if (toggle) {
            var key = shownOn ? m.textOn : m.textOff
            if (key !== undefined && key !== null)
                return String(key)
            return image !== "" ? "" : (shownOn ? "On" : "Off")
        }
        if (m.text !== undefined && m.text !== null)
            return String(m.text)
        return image !== "" ? "" : type
    }
    readonly property real strokeWidth: U.num(m.strokeWidth, 0)
    visible: m.visible !== false
    opacity: area.pressed ? 0.88 : 1
    radius: U.num(m.cornerRadius, 8)
    color: {
        if (stateHit && U.text(m.stateColor, "") !== "")
            return m.stateColor
        if (image !== "")
            return "transparent"
        if (toggle)
            return shownOn ? U.color(m.colorOn, "#22C55E") : U.color(m.colorOff, "#525252")
        return U.color(m.background, "#3B82F6")
    }
    border.width: strokeWidth > 0 ? strokeWidth : 0
    border.color: U.color(m.stroke, "#334155")
    Image {
        objectName: "buttonImage"
        anchors.fill: parent
        visible: button.image !== ""
        source: button.image !== "" && button.bridge ? button.bridge.fileUrl(button.image) : ""
        sourceSize: Qt.size(Math.max(1, button.width), Math.max(1, button.height))
        fillMode: button.m.keepAspect === false || button.m.keepAspect === "false" ? Image.Stretch : Image.PreserveAspectFit
        asynchronous: false
    }
    Text {
        objectName: "buttonCaption"
        anchors.fill: parent; anchors.margins: 4
        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: button.caption
        color: U.color(button.m.color, "#F5F5F5")
        font.pixelSize: U.num(button.m.fontSize, 16)
        font.bold: true
        font.family: button.bridge && button.bridge.fontFamily ? button.bridge.fontFamily : font.family
    }
    MomentaryArea {
        id: area
        anchors.fill: parent
        m: button.m; bridge: button.bridge
        onTapped: if (button.toggle) button.expected = !button.shownOn
    }
}
