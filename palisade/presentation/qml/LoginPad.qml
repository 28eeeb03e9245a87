import QtQuick 2.15

Rectangle {
    id: pad
    color: "#CC000000"
    property var screenBridge
    property string errorText
    property var users: screenBridge ? screenBridge.loginUsers : []
    property string selectedUser: ""
    property string secret: ""
    signal submitted(string user, string pin)

    readonly property var selected: {
        for (var i = 0; i < users.length; ++i)
            if (users[i].id === selectedUser)
                return users[i]
        return users.length > 0 ? users[0] : null
    }
    readonly property bool isPassword: !!selected && selected.secretKind === "password"
    readonly property int minLength: isPassword ? 6 : 4
    readonly property int maxLength: isPassword ? 32 : 8
    readonly property bool canLogin: !!selected && secret.length >= minLength

    property bool keyboardOpen: false
    property bool symbols: false
    property bool caps: false
    function typeKey(k) { if (secret.length < maxLength) secret += k }
    // The character keyboard keeps printable characters without blanks only.
    function typeChar(c) {
        var code = String(c).charCodeAt(0)
        if (String(c).length === 1 && code >= 0x21 && code <= 0x7E)
            typeKey(c)
    }
    function filtered(text) {
        var out = ""
        for (var i = 0; i < text.length && out.length < maxLength; ++i) {
            var code = text.charCodeAt(i)
            if (code >= 0x21 && code <= 0x7E)
                out += text[i]
        }
        return out
    }
    onIsPasswordChanged: if (!isPassword) keyboardOpen = false
    function submit() {
        if (!canLogin)
            return
        submitted(selected.id, secret)
        secret = ""
        keyboardOpen = false
    }
    onUsersChanged: selectedUser = selected ? selected.id : ""

    MouseArea { anchors.fill: parent }
    Rectangle {
        width: 420; height: 470
        anchors.centerIn: parent
        color: "#1F2937"; radius: 12
        Column {
            anchors.fill: parent; anchors.margins: 16; spacing: 10
            Text { text: qsTr("操作员登录"); color: "white"; font.pixelSize: 20; font.bold: true }
            Text {
                visible: pad.users.length === 0
                width: parent.width; wrapMode: Text.Wrap; color: "#FCA5A5"
                text: qsTr("没有可登录的用户。请先在工程里为用户设置 PIN/密码。")
            }
            Text { text: qsTr("用户"); color: "#9CA3AF"; visible: pad.users.length > 0 }
            Flow {
                width: parent.width; spacing: 6
                Repeater {
                    model: pad.users
                    PadKey {
                        width: 96; height: 28
                        accent: !!pad.selected && pad.selected.id === modelData.id
                        label: modelData.name ? modelData.name : modelData.id
                        onClicked: { pad.selectedUser = modelData.id; pad.secret = ""; pad.keyboardOpen = false }
                    }
                }
            }
            Rectangle {
                width: parent.width; height: 36; color: "#0F172A"; radius: 6
                Text {
                    objectName: "loginSecret"
                    anchors.centerIn: parent; color: "white"; font.pixelSize: 20
                    text: "•".repeat(Math.min(12, pad.secret.length)) + (pad.secret.length > 12 ? "…" : "")
                }
            }
            Text { visible: pad.errorText !== ""; text: pad.errorText; color: "#FCA5A5"; font.pixelSize: 13 }
            Row {
                spacing: 8
                visible: pad.isPassword
                Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("输入密码（字母/符号）"); color: "#9CA3AF"; font.pixelSize: 12 }
                PadKey { objectName: "charKeyboardButton"; width: 110; height: 32; label: qsTr("字符键盘"); onClicked: pad.keyboardOpen = true }
            }
            Grid {
                columns: 3; spacing: 6
                Repeater {
                    model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "\u232B"]
                    PadKey {
                        label: modelData
                        onClicked: {
                            if (modelData === "C") pad.secret = ""
                            else if (modelData === "\u232B") pad.secret = pad.secret.slice(0, -1)
                            else pad.typeKey(modelData)
                        }
                    }
                }
            }
            Row {
                spacing: 8
                PadKey { objectName: "loginButton"; width: 120; label: qsTr("登录"); accent: pad.canLogin; opacity: pad.canLogin ? 1 : 0.5; onClicked: pad.submit() }
                PadKey { width: 120; label: qsTr("取消"); visible: pad.screenBridge && !pad.screenBridge.requireLogin; onClicked: pad.screenBridge.cancelLogin() }
            }
        }
    }

    // The character keyboard for password users.
    Rectangle {
        id: keyboard
        objectName: "charKeyboard"
        visible: pad.keyboardOpen
        anchors.fill: parent
        color: "#CC000000"
        onVisibleChanged: if (visible) field.forceActiveFocus()
        MouseArea { anchors.fill: parent }
        Rectangle {
            width: 10 * 52 + 24; height: 5 * 50 + 84
            anchors.centerIn: parent
            color: "#1F2937"; radius: 10
            Column {
                x: 12; y: 12; spacing: 8
                Text { text: qsTr("输入密码（字母/符号）"); color: "#9CA3AF"; font.pixelSize: 12 }
                Rectangle {
                    width: 10 * 52 - 4; height: 40; color: "#0F172A"; radius: 6
                    TextInput {
                        id: field
                        objectName: "charKeyboardField"
                        anchors.fill: parent; anchors.margins: 8
                        color: "white"; font.pixelSize: 18
                        echoMode: TextInput.Password
                        inputMethodHints: Qt.ImhLatinOnly | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                        text: pad.secret
                        onTextEdited: { pad.secret = pad.filtered(text); text = Qt.binding(function() { return pad.secret }) }
                        Keys.onEscapePressed: pad.keyboardOpen = false
                        Keys.onReturnPressed: pad.submit()
                        Keys.onEnterPressed: pad.submit()
                    }
                }
                KeyRows {
                    rows: pad.symbols ? ["1234567890", "!@#$%^&*()", "~`+=[]{}|\\", ";:'\",<>?-._/"]
                                      : ["1234567890", "qwertyuiop", "asdfghjkl-", "zxcvbnm._/"]
                    caps: pad.caps && !pad.symbols
                    onKey: pad.typeChar(c)
                }
                Row {
                    spacing: 4
                    PadKey { width: 72; label: "?123"; accent: pad.symbols; onClicked: pad.symbols = !pad.symbols }
                    PadKey { width: 72; label: pad.caps ? "ABC" : "abc"; onClicked: pad.caps = !pad.caps }
                    PadKey { width: 56; label: "\u232B"; onClicked: pad.secret = pad.secret.slice(0, -1) }
                    PadKey { width: 72; label: qsTr("清空"); onClicked: pad.secret = "" }
                    PadKey { width: 72; label: qsTr("完成"); onClicked: pad.keyboardOpen = false }
                    PadKey { width: 90; label: qsTr("登录"); accent: pad.canLogin; opacity: pad.canLogin ? 1 : 0.5; onClicked: pad.submit() }
                }
            }
        }
    }
}
