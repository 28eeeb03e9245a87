import QtQuick 2.15

Item {
    id: canvas
    property var runtime
    readonly property int designW: runtime && runtime.screenWidth > 0 ? runtime.screenWidth : 800
    readonly property int designH: runtime && runtime.screenHeight > 0 ? runtime.screenHeight : 480
    readonly property string fitMode: runtime && runtime.fit !== "" ? runtime.fit : "contain"
    readonly property bool stretch: fitMode === "stretch"
    // Elements scale through their coordinates: a scaled parent would make the
    // software renderer draw the whole screen off screen.
    readonly property real fitScale: stretch ? 1 : Math.min(width / Math.max(1, designW), height / Math.max(1, designH))
    readonly property real worldW: stretch ? width : designW * fitScale
    readonly property real worldH: stretch ? height : designH * fitScale

    Rectangle {
        id: world
        objectName: "world"
        x: (canvas.width - canvas.worldW) / 2
        y: (canvas.height - canvas.worldH) / 2
        width: canvas.worldW
        height: canvas.worldH
        color: runtime && runtime.background !== "" ? runtime.background : "#1E1E1E"
        clip: true

        Repeater {
            model: runtime ? runtime.screenSlotCount : 0
            Item {
                anchors.fill: parent
                visible: index === runtime.activeScreenSlot
                Repeater {
                    model: runtime.screenSlotModel(index)
                    ElementHost { m: payload; bridge: canvas.runtime; fitScale: canvas.fitScale }
                }
            }
        }

        Rectangle {
            objectName: "popupDim"
            anchors.fill: parent
            z: 100000
            visible: runtime ? runtime.hasPopup : false
            color: "#99000000"
            MouseArea { anchors.fill: parent; onClicked: runtime.closePopup() }
            Rectangle {
                objectName: "popupBox"
                width: Math.min(runtime.popupWidth * canvas.fitScale, world.width - 24)
                height: Math.min(runtime.popupHeight * canvas.fitScale, world.height - 24)
                anchors.centerIn: parent
                clip: true
                color: runtime.popupBackground !== "" ? runtime.popupBackground : "#1E1E1E"
                border.color: "#64748B"; border.width: 1; radius: 8
                MouseArea { anchors.fill: parent }
                Repeater {
                    model: runtime.popupModel
                    ElementHost { m: payload; bridge: canvas.runtime; fitScale: canvas.fitScale }
                }
            }
        }
    }
}
