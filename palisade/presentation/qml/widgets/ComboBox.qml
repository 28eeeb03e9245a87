import QtQuick 2.15
import "../Util.js" as U
import "../icons"

Rectangle {
    id: combo
    property var m: ({})
    property var bridge
    readonly property var options: {
        var raw = m.options !== undefined ? m.options : m.items
        var list = []
        if (typeof raw === "string") {
            var parts = raw.split(",")
            for (var i = 0; i < parts.length; ++i) {
                var p = parts[i].trim()
                if (p === "") continue
                var eq = p.indexOf("=")
                list.push(eq >= 0 ? p.substring(eq + 1).trim() : p)
            }
        } else if (raw && raw.length !== undefined) {
            for (var j = 0; j < raw.length; ++j)
                list.push(typeof raw[j] === "object" ? String(raw[j].label || raw[j].text || raw[j].key || "") : String(raw[j]))
        }
        return list
    }
    readonly property int selectedIndex: m.selectedIndex !== undefined ? Number(m.selectedIndex) : -1
    visible: m.visible !== false
    opacity: U.inputEnabled(m) ? 1 : 0.5
    color: m.background ? m.background : "#0F172A"
    border.color: "#475569"; border.width: 1; radius: 4
    Text {
        anchors.fill: parent; anchors.leftMargin: 6; anchors.rightMargin: 20
        verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
        color: "#F9FAFB"; font.pixelSize: Number(m.fontSize) || 16
        text: combo.selectedIndex >= 0 && combo.selectedIndex < combo.options.length ? combo.options[combo.selectedIndex]
                                                                                     : (m.value !== undefined ? String(m.value) : "")
    }
    DropdownArrow { anchors.right: parent.right; anchors.rightMargin: 6; anchors.verticalCenter: parent.verticalCenter }
    // A click steps to the next option (after the last, the first); without options it is a plain click.
    MouseArea {
        anchors.fill: parent
        enabled: U.inputEnabled(combo.m)
        onClicked: {
            if (combo.options.length === 0)
                combo.bridge.click(combo.m.id)
            else
                combo.bridge.enterValue(combo.m.id, (combo.selectedIndex + 1) % combo.options.length)
        }
    }
}
