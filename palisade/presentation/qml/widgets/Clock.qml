import QtQuick 2.15
import "../Util.js" as U

Item {
    id: clock
    property var m: ({})
    property var bridge
    property date now: new Date()
    visible: m.visible !== false
    Timer { interval: 200; repeat: true; running: clock.visible; onTriggered: clock.now = new Date() }
    Text {
        anchors.fill: parent
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: U.align(clock.m.align) === "left" ? Text.AlignLeft : (U.align(clock.m.align) === "right" ? Text.AlignRight : Text.AlignHCenter)
        color: clock.m.color ? clock.m.color : "#334155"
        font.pixelSize: Number(clock.m.fontSize) || 16
        font.bold: U.truthy(clock.m.bold)
        text: {
            var days = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
            var t = Qt.formatTime(clock.now, "hh:mm:ss")
            if (U.truthy(clock.m.showDate)) t = Qt.formatDate(clock.now, "yyyy-MM-dd") + " " + t
            if (U.truthy(clock.m.showWeek)) t = days[clock.now.getDay()] + " " + t
            return t
        }
    }
}
