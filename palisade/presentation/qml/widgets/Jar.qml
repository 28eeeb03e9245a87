import QtQuick 2.15
import ".."
import "../Util.js" as U

Item {
    id: jar
    property var m: ({})
    property var bridge
    readonly property real value: U.num(m.value, NaN)
    readonly property real ratio: U.ratio(m.value, U.num(m.min, 0), U.num(m.max, 100))
    readonly property color levelColor: {
        if (!isNaN(value) && m.lowLimit !== undefined && value < U.num(m.lowLimit, -Infinity))
            return U.color(m.colorLow, "#EF4444")
        if (!isNaN(value) && m.highLimit !== undefined && value > U.num(m.highLimit, Infinity))
            return U.color(m.colorHigh, "#F59E0B")
        return U.color(m.colorNormal, "#3B82F6")
    }
    visible: m.visible !== false
    Rectangle {
        id: tank
        anchors.fill: parent
        radius: Math.min(width, height) / 8
        color: U.color(jar.m.background, "#1F2937")
        border.color: U.color(jar.m.stroke, "#94A3B8"); border.width: 2
        clip: true
        Rectangle {
            objectName: "jarLevel"
            x: 2; width: parent.width - 4
            height: (parent.height - 4) * jar.ratio
            y: parent.height - 2 - height
            radius: Math.max(0, tank.radius - 2)
            color: jar.levelColor
        }
    }
    Text {
        objectName: "jarValue"
        anchors.centerIn: parent
        text: U.valueText(jar.m.value, U.num(jar.m.decimals, 0), jar.m.unit)
        color: U.color(jar.m.color, "#F5F5F5")
        font.pixelSize: U.num(jar.m.fontSize, 14); font.bold: true
        style: Text.Outline; styleColor: "#0B0B0B"
    }
    MomentaryArea { anchors.fill: parent; m: jar.m; bridge: jar.bridge }
}
