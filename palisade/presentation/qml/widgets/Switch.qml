import QtQuick 2.15

Item {
    id: sw
    property var m: ({})
    property var bridge
    // Optimistic: a click shows the expected state until the payload agrees.
    property var expected: undefined
    readonly property bool payloadOn: m.active === true
    readonly property bool shownOn: expected !== undefined ? expected : payloadOn
    onPayloadOnChanged: if (expected !== undefined && payloadOn === expected) expected = undefined
    visible: m.visible !== false
    opacity: m.enable === false ? 0.5 : 1
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: sw.shownOn ? (sw.m.colorOn ? sw.m.colorOn : "#22C55E") : (sw.m.colorOff ? sw.m.colorOff : "#404040")
        Rectangle {
            width: parent.height - 6; height: width; radius: width / 2; color: "white"
            y: 3; x: sw.shownOn ? parent.width - width - 3 : 3
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: sw.m.enable !== false
        onClicked: { sw.expected = !sw.shownOn; sw.bridge.click(sw.m.id) }
    }
}
