import QtQuick 2.15
import "Util.js" as U

// Momentary plus click: press and release go to the engine as momentary
// events and a click as a click; the engine decides which acts for the element.
MouseArea {
    id: area
    property var m: ({})
    property var bridge
    property bool sendClick: true
    signal tapped()
    readonly property string elementId: String(m.id || "")
    enabled: U.inputEnabled(m) && !!bridge
    onPressed: bridge.momentary(elementId, true)
    onReleased: bridge.momentary(elementId, false)
    onCanceled: bridge.momentary(elementId, false)
    onClicked: {
        tapped()
        if (sendClick)
            bridge.click(elementId)
    }
}
