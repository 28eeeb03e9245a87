import QtQuick 2.15
import "../Util.js" as U

Item {
    id: slider
    property var m: ({})
    property var bridge
    readonly property real lo: m.min !== undefined ? Number(m.min) : 0
    readonly property real hi: m.max !== undefined ? Number(m.max) : 100
    readonly property real value: isNaN(Number(m.value)) ? lo : Number(m.value)
    readonly property real ratio: hi > lo ? Math.max(0, Math.min(1, (value - lo) / (hi - lo))) : 0
    visible: m.visible !== false
    opacity: U.inputEnabled(m) ? 1 : 0.5
    function valueAt(px) { return lo + Math.max(0, Math.min(1, px / Math.max(1, width))) * (hi - lo) }
    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 6; radius: 3; color: m.background ? m.background : "#334155" }
    Rectangle { objectName: "sliderFill"; anchors.verticalCenter: parent.verticalCenter; width: parent.width * slider.ratio; height: 6; radius: 3; color: m.color ? m.color : "#22C55E" }
    Rectangle {
        width: Math.min(parent.height, 24); height: width; radius: width / 2; color: "white"
        anchors.verticalCenter: parent.verticalCenter
        x: slider.ratio * (slider.width - width)
    }
    MouseArea {
        anchors.fill: parent
        enabled: U.inputEnabled(slider.m)
        onPressed: slider.bridge.slide(slider.m.id, slider.valueAt(mouse.x))
        onPositionChanged: if (pressed) slider.bridge.slide(slider.m.id, slider.valueAt(mouse.x))
    }
}
