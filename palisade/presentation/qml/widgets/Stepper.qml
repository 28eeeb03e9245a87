import QtQuick 2.15
import "../Util.js" as U

Rectangle {
    id: stepper
    property var m: ({})
    property var bridge
    // Optimistic: a step shows the next value until the payload reaches it.
    property var expected: undefined
    // No number (or a flag) shows no value, and a step then waits for the engine's.
    readonly property real payloadValue: typeof m.value === "boolean" ? NaN : U.num(m.value, NaN)
    readonly property real shownValue: expected !== undefined ? expected : payloadValue
    onPayloadValueChanged: if (expected !== undefined && Math.abs(payloadValue - expected) <= 1e-6) expected = undefined
    readonly property bool inputEnabled: U.inputEnabled(m)
    function step(dir) {
        if (isNaN(shownValue)) {
            bridge.nudge(String(m.id || ""), dir)
            return
        }
        var next = shownValue + dir * U.num(m.step, 1)
        var lo = U.num(m.min, NaN), hi = U.num(m.max, NaN)
        if (!isNaN(lo)) next = Math.max(lo, next)
        if (!isNaN(hi)) next = Math.min(hi, next)
        expected = next
        bridge.nudge(String(m.id || ""), dir)
    }
    visible: m.visible !== false
    color: U.color(m.background, "#1F2937")
    radius: 4
    border.color: "#475569"; border.width: 1
    Repeater {
        model: [-1, 1]
        Rectangle {
            objectName: modelData < 0 ? "stepDown" : "stepUp"
            width: Math.min(stepper.height, stepper.width / 3); height: stepper.height
            x: modelData < 0 ? 0 : stepper.width - width
            radius: 4
            color: keyArea.pressed ? "#475569" : "#334155"
            Text { anchors.centerIn: parent; text: modelData < 0 ? "−" : "+"; color: "white"; font.pixelSize: Math.max(12, parent.height / 2) }
            MouseArea { id: keyArea; anchors.fill: parent; enabled: stepper.inputEnabled; onClicked: stepper.step(modelData) }
        }
    }
    Text {
        objectName: "stepperValue"
        anchors.centerIn: parent
        text: U.valueText(stepper.shownValue, U.num(stepper.m.decimals, 1), stepper.m.unit)
        color: U.color(stepper.m.color, "#F5F5F5")
        font.pixelSize: U.num(stepper.m.fontSize, 16)
    }
}
