import QtQuick 2.15
import "../Util.js" as U

Rectangle {
    id: bar
    property var m: ({})
    property var bridge
    // "label=screenId" entries joined by ","; an entry without "=" names its screen.
    readonly property var entries: {
        var list = []
        var parts = String(m.items || "").split(",")
        for (var i = 0; i < parts.length; ++i) {
            var p = parts[i].trim()
            if (p === "") continue
            var eq = p.indexOf("=")
            list.push(eq >= 0 ? {label: p.substring(0, eq).trim(), screen: p.substring(eq + 1).trim()} : {label: p, screen: p})
        }
        return list
    }
    readonly property bool vertical: m.orientation === "vertical"
    readonly property string current: bar.bridge && bar.bridge.screenId ? String(bar.bridge.screenId).toLowerCase() : ""
    visible: m.visible !== false
    readonly property string image: U.text(m.image, "").trim()
    color: U.color(m.background, "#3E4A57")
    // The background picture, when given, lies under the entries.
    Image {
        objectName: "menuImage"
        anchors.fill: parent
        visible: bar.image !== ""
        source: bar.image !== "" && bar.bridge ? bar.bridge.fileUrl(bar.image) : ""
        sourceSize: Qt.size(Math.max(1, bar.width), Math.max(1, bar.height))
        fillMode: Image.Stretch
    }
    Grid {
        anchors.fill: parent; spacing: 2
        columns: bar.vertical ? 1 : Math.max(1, bar.entries.length)
        Repeater {
            model: bar.entries
            Rectangle {
                objectName: "menuEntry"
                readonly property bool active: modelData.screen.toLowerCase() === bar.current
                width: bar.vertical ? bar.width : Math.max(64, label.implicitWidth + 24)
                height: bar.vertical ? Math.max(28, label.implicitHeight + 12) : bar.height
                radius: U.num(bar.m.cornerRadius, 4)
                color: active ? U.color(bar.m.activeBackground, "#3D7EA6") : "transparent"
                border.color: U.color(bar.m.stroke, "#39424E")
                border.width: U.num(bar.m.strokeWidth, 0)
                Text {
                    id: label; anchors.centerIn: parent; text: modelData.label
                    color: parent.active ? U.color(bar.m.activeColor, "#F5F7FA") : U.color(bar.m.color, "#F5F7FA")
                    font.pixelSize: U.num(bar.m.fontSize, 14)
                }
                MouseArea { anchors.fill: parent; onClicked: bar.bridge.gotoScreenId(modelData.screen) }
            }
        }
    }
}
