import QtQuick 2.15
import ".."
import "../Util.js" as U

Item {
    id: sw
    property var m: ({})
    property var bridge
    // Optimistic: a click shows the expected state until the payload agrees.
    property var expected: undefined
    readonly property bool payloadOn: U.truthy(m.active)
    readonly property bool shownOn: expected !== undefined ? expected : payloadOn
    onPayloadOnChanged: if (expected !== undefined && payloadOn === expected) expected = undefined
    visible: m.visible !== false
    Rectangle {
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: sw.shownOn ? U.color(sw.m.colorOn, "#22C55E") : U.color(sw.m.colorOff, "#404040")
        Rectangle {
            width: parent.height - 6; height: width; radius: width / 2; color: "white"
            y: 3; x: sw.shownOn ? parent.width - width - 3 : 3
        }
    }
    MomentaryArea {
        anchors.fill: parent
        m: sw.m; bridge: sw.bridge
        onTapped: sw.expected = !sw.shownOn
    }
}
