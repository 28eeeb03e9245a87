import QtQuick 2.15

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
    visible: m.visible !== false
    color: m.background ? m.background : "#111827"
    Row {
        anchors.fill: parent; spacing: 2
        Repeater {
            model: bar.entries
            Rectangle {
                width: Math.max(64, label.implicitWidth + 24); height: bar.height
                color: bar.bridge && bar.bridge.screenId === modelData.screen ? "#1D4ED8" : "transparent"
                Text { id: label; anchors.centerIn: parent; text: modelData.label; color: "white"; font.pixelSize: Number(bar.m.fontSize) || 14 }
                MouseArea { anchors.fill: parent; onClicked: bar.bridge.gotoScreenId(modelData.screen) }
            }
        }
    }
}
