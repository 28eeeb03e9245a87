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

    function typeKey(k) { if (secret.length < maxLength) secret += k }
    function submit() {
        if (!canLogin)
            return
        submitted(selected.id, secret)
        secret = ""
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
                        onClicked: { pad.selectedUser = modelData.id; pad.secret = "" }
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
            Text { visible: pad.isPassword; text: qsTr("输入密码（字母/符号）"); color: "#9CA3AF"; font.pixelSize: 12 }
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
}
