import QtQuick 2.15
import "../Util.js" as U

Item {
    id: symbol
    property var m: ({})
    property var bridge
    readonly property bool stateHit: U.truthy(m.stateHit)
    readonly property string source: {
        if (!bridge)
            return ""
        if (stateHit && U.text(m.stateImage, "") !== "")
            return bridge.fileUrl(String(m.stateImage))
        if (U.text(m.svgText, "") !== "")
            return bridge.sceneDataUrl(m)
        if (U.text(m.src, "") !== "")
            return bridge.fileUrl(String(m.src))
        return ""
    }
    readonly property bool gif: String(m.type || "") === "Gif"
    readonly property int fill: m.keepAspect === false || m.keepAspect === "false" ? Image.Stretch : Image.PreserveAspectFit
    visible: m.visible !== false
    opacity: m.active === false || m.active === "false" ? 0.55 : 1
    Rectangle {
        objectName: "symbolState"
        anchors.fill: parent
        visible: symbol.stateHit && U.text(symbol.m.stateColor, "") !== ""
        color: U.color(symbol.m.stateColor, "transparent")
    }
    Image {
        objectName: "symbolImage"
        anchors.fill: parent
        visible: !symbol.gif
        source: symbol.gif ? "" : symbol.source
        sourceSize: Qt.size(Math.max(1, symbol.width), Math.max(1, symbol.height))
        fillMode: symbol.fill
    }
    AnimatedImage {
        objectName: "symbolGif"
        anchors.fill: parent
        visible: symbol.gif
        source: symbol.gif ? symbol.source : ""
        playing: symbol.gif && symbol.visible
        fillMode: symbol.fill
    }
    Text {
        anchors.centerIn: parent
        visible: symbol.stateHit && symbol.m.stateText !== undefined && symbol.m.stateText !== null
        text: U.text(symbol.m.stateText, "")
        color: U.color(symbol.m.color, "#F5F5F5")
        font.pixelSize: U.num(symbol.m.fontSize, 14)
    }
    MouseArea { anchors.fill: parent; enabled: U.inputEnabled(symbol.m); onClicked: symbol.bridge.click(String(symbol.m.id || "")) }
}
