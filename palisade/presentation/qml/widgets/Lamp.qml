import QtQuick 2.15
import "../Util.js" as U

Item {
    id: lamp
    property var m: ({})
    property var bridge
    readonly property bool on: U.truthy(m.active)
    readonly property bool stateHit: U.truthy(m.stateHit)
    readonly property string image: {
        if (stateHit && U.text(m.stateImage, "") !== "")
            return String(m.stateImage)
        return U.text(on ? m.imageOn : m.imageOff, "")
    }
    readonly property real strokeWidth: U.num(m.strokeWidth, 1)
    visible: m.visible !== false
    Rectangle {
        objectName: "lampDisc"
        anchors.fill: parent
        visible: lamp.image === ""
        radius: Math.min(width, height) / 2
        color: lamp.stateHit && U.text(lamp.m.stateColor, "") !== "" ? lamp.m.stateColor
               : (lamp.on ? U.color(lamp.m.colorOn, "#22C55E") : U.color(lamp.m.colorOff, "#525252"))
        border.color: U.color(lamp.m.stroke, "#111827"); border.width: lamp.strokeWidth > 0 ? lamp.strokeWidth : 0
    }
    Image {
        objectName: "lampImage"
        anchors.fill: parent
        visible: lamp.image !== ""
        source: lamp.image !== "" && lamp.bridge ? lamp.bridge.fileUrl(lamp.image) : ""
        sourceSize: Qt.size(Math.max(1, lamp.width), Math.max(1, lamp.height))
        fillMode: Image.PreserveAspectFit
    }
}
