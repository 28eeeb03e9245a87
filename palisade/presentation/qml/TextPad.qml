import QtQuick 2.15

Rectangle {
    id: pad
    color: "#99000000"
    property string elementId
    property string buffer: ""
    property int maxLength: 256
    property string charset: "ascii"
    property bool password: false
    property bool caps: true
    signal accepted(string elementId, string text)
    signal cancelled()

    function setInitial(text, limit, set, secret) {
        maxLength = limit > 0 ? limit : 256
        charset = set !== undefined && set !== "" ? set : "ascii"
        password = secret
        caps = true
        buffer = filtered(text)
    }
    function allowed(c) {
        var code = c.charCodeAt(0)
        if (code < 0x20 || code > 0x7E)
            return false
        if (charset.toLowerCase() === "alnum")
            return /[0-9A-Za-z]/.test(c)
        return true
    }
    function filtered(text) {
        var out = ""
        var s = String(text)
        for (var i = 0; i < s.length && out.length < maxLength; ++i) {
            if (allowed(s[i]))
                out += s[i]
        }
        return out
    }
    function type(c) { buffer = filtered(buffer + (caps ? c.toUpperCase() : c.toLowerCase())) }
    function backspace() { buffer = buffer.slice(0, -1) }

    MouseArea { anchors.fill: parent; onClicked: pad.cancelled() }
    Rectangle {
        width: 10 * 52 + 24; height: 6 * 48 + 72
        anchors.centerIn: parent
        color: "#1F2937"; radius: 10
        MouseArea { anchors.fill: parent }
        Rectangle {
            x: 12; y: 12; width: parent.width - 24; height: 40; color: "#0F172A"; radius: 6
            TextInput {
                objectName: "textPadField"
                anchors.fill: parent; anchors.margins: 8
                color: "white"; font.pixelSize: 18
                echoMode: pad.password ? TextInput.Password : TextInput.Normal
                text: pad.buffer
                onTextEdited: { var f = pad.filtered(text); pad.buffer = f; text = Qt.binding(function() { return pad.buffer }) }
                Keys.onReturnPressed: pad.accepted(pad.elementId, pad.buffer)
                Keys.onEnterPressed: pad.accepted(pad.elementId, pad.buffer)
                Keys.onEscapePressed: pad.cancelled()
            }
        }
        Column {
            x: 12; y: 60; spacing: 6
            KeyRows { rows: ["1234567890", "QWERTYUIOP", "ASDFGHJKL-", "ZXCVBNM._"]; caps: pad.caps; onKey: pad.type(c) }
            Row {
                spacing: 4
                PadKey { width: 72; label: pad.caps ? "ABC" : "abc"; onClicked: pad.caps = !pad.caps }
                PadKey { width: 120; label: qsTr("空格"); onClicked: pad.type(" ") }
                PadKey { width: 56; label: "\u232B"; onClicked: pad.backspace() }
                PadKey { width: 72; label: qsTr("清空"); onClicked: pad.buffer = "" }
                PadKey { width: 72; label: qsTr("取消"); onClicked: pad.cancelled() }
                PadKey { width: 72; label: qsTr("确定"); accent: true; onClicked: pad.accepted(pad.elementId, pad.buffer) }
            }
        }
    }
}
