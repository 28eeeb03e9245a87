import QtQuick 2.15

Rectangle {
    id: pad
    color: "#99000000"
    property string elementId
    property real value: 0
    property real min: 0
    property real max: 100
    property int decimals: 1
    property bool password: false
    property string buffer: ""
    signal accepted(string elementId, real value)
    signal cancelled()

    function setInitial(v, lo, hi, dec) {
        value = v; min = lo; max = hi; decimals = dec
        buffer = Number(v).toFixed(Math.max(0, dec))
    }
    function press(k) {
        if (k === "." && buffer.indexOf(".") >= 0)
            return
        buffer += k
    }
    function backspace() { buffer = buffer.slice(0, -1) }
    function accept() {
        var n = parseFloat(buffer)
        if (isNaN(n))
            n = 0
        n = Math.max(min, Math.min(max, n))
        accepted(elementId, n)
    }

    MouseArea { anchors.fill: parent; onClicked: pad.cancelled() }
    Rectangle {
        width: 3 * 72 + 24; height: 5 * 52 + 72
        anchors.centerIn: parent
        color: "#1F2937"; radius: 10
        MouseArea { anchors.fill: parent }
        Rectangle {
            x: 12; y: 12; width: parent.width - 24; height: 44; color: "#0F172A"; radius: 6
            Text {
                objectName: "numpadDisplay"
                anchors.fill: parent; anchors.rightMargin: 8
                horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter
                color: "white"; font.pixelSize: 22
                text: pad.password ? "•".repeat(Math.min(12, pad.buffer.length)) : pad.buffer
            }
        }
        Grid {
            x: 12; y: 64; columns: 3; spacing: 8
            Repeater {
                model: ["7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0", "\u232B"]
                PadKey { label: modelData; onClicked: modelData === "\u232B" ? pad.backspace() : pad.press(modelData) }
            }
            PadKey { label: qsTr("取消"); onClicked: pad.cancelled() }
            Item { width: 64; height: 44 }
            PadKey { label: qsTr("确定"); accent: true; onClicked: pad.accept() }
        }
    }
}
