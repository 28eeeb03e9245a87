import QtQuick 2.15
import "../Util.js" as U

Rectangle {
    id: banner
    property var m: ({})
    property var bridge
    readonly property bool alarms: U.truthy(m.hasAlarms)
    visible: m.visible !== false
    color: alarms ? "#7F1D1D" : U.color(m.background, "#1F2937")
    radius: 4
    clip: true
    Text {
        objectName: "alarmBannerText"
        anchors.fill: parent; anchors.leftMargin: 8; anchors.rightMargin: 8
        verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
        text: U.text(banner.m.alarmText, "No active alarms")
        color: banner.alarms ? "#FEE2E2" : U.color(banner.m.color, "#E5E7EB")
        font.pixelSize: U.num(banner.m.fontSize, 14)
        font.bold: banner.alarms
    }
}
