import QtQuick 2.15
import "../Util.js" as U

Rectangle {
    id: cal
    property var m: ({})
    property var bridge
    readonly property date today: new Date()
    readonly property int year: m.year !== undefined ? Number(m.year) : today.getFullYear()
    readonly property int month: m.month !== undefined ? Number(m.month) : today.getMonth() + 1
    readonly property int selectedDay: m.selectedDay !== undefined ? Number(m.selectedDay) : today.getDate()
    readonly property int daysInMonth: m.daysInMonth !== undefined ? Number(m.daysInMonth) : 30
    readonly property int firstWeekday: m.firstWeekday !== undefined ? Number(m.firstWeekday) : 1
    readonly property real cellW: width / 7
    readonly property real cellH: (height - 48) / 6
    visible: m.visible !== false
    color: m.background ? m.background : "#111827"
    radius: 6
    Text {
        x: 0; y: 2; width: parent.width; height: 22
        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        color: "white"; font.pixelSize: 14; font.bold: true
        text: cal.m.title ? String(cal.m.title) : cal.year + "-" + (cal.month < 10 ? "0" : "") + cal.month
    }
    Row {
        y: 24
        Repeater {
            model: ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]
            Text { width: cal.cellW; height: 22; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter; text: modelData; color: "#9CA3AF"; font.pixelSize: 12 }
        }
    }
    Grid {
        objectName: "calendarDays"
        y: 48; columns: 7
        Repeater {
            model: 42
            Item {
                readonly property int day: index - (cal.firstWeekday - 1) + 1
                readonly property bool inMonth: day >= 1 && day <= cal.daysInMonth
                objectName: inMonth ? "day" + day : ""
                width: cal.cellW; height: cal.cellH
                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, parent.height) - 4; height: width; radius: width / 2
                    color: "#2563EB"; visible: parent.inMonth && parent.day === cal.selectedDay
                }
                Text { anchors.centerIn: parent; visible: parent.inMonth; text: parent.day; color: "white"; font.pixelSize: 13 }
                MouseArea {
                    anchors.fill: parent
                    enabled: parent.inMonth && U.inputEnabled(cal.m)
                    onClicked: cal.bridge.enterValue(cal.m.id, cal.year * 10000 + cal.month * 100 + parent.day)
                }
            }
        }
    }
}
