import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    id: win
    width: bridge.deviceWidth > 0 ? bridge.deviceWidth : 1280
    height: bridge.deviceHeight > 0 ? bridge.deviceHeight : 800
    visible: true
    title: qsTr("HMI Runtime") + " " + bridge.appVersion
    color: bridge.noProject ? "#FFFFFF" : "#0B0B0B"
    visibility: (bridge.fullscreen || bridge.kiosk) ? Window.FullScreen : Window.Windowed
    flags: bridge.kiosk ? (Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint) : Qt.Window
    property bool diagOpen: false
    property alias root: content

    onActiveChanged: if (!active) bridge.releaseAllMomentary()

    Item {
        id: content
        objectName: "content"
        anchors.fill: parent

        Rectangle {
            objectName: "errorPage"
            anchors.fill: parent
            visible: bridge.hasError
            color: "#111827"
            Column {
                anchors.centerIn: parent
                width: Math.min(560, parent.width - 32)
                spacing: 12
                Text { width: parent.width; text: qsTr("无法加载画面包"); color: "#F9FAFB"; font.pixelSize: 22; font.bold: true; horizontalAlignment: Text.AlignHCenter }
                Text { width: parent.width; text: bridge.errorText; color: "#D1D5DB"; font.pixelSize: 16; wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter }
            }
        }

        ScreenCanvas {
            objectName: "canvas"
            anchors.fill: parent
            visible: !bridge.hasError && !bridge.noProject
            runtime: bridge
        }

        TextInput {
            id: captureInput
            width: 2; height: 2; opacity: 0
            inputMethodHints: Qt.ImhLatinOnly | Qt.ImhNoPredictiveText
            Keys.onReturnPressed: { bridge.enterText(bridge.captureElementId, text); text = "" }
            Keys.onEnterPressed: { bridge.enterText(bridge.captureElementId, text); text = "" }
            Keys.onEscapePressed: bridge.clearCapture()
            Connections {
                target: bridge
                function onCaptureChanged() {
                    captureInput.text = ""
                    if (bridge.captureElementId !== "" && !numpad.visible && !textPad.visible)
                        captureInput.forceActiveFocus()
                }
            }
        }

        Rectangle {
            objectName: "confirmDialog"
            anchors.fill: parent
            visible: bridge.pendingConfirmId !== ""
            color: "#80000000"
            MouseArea { anchors.fill: parent }
            Rectangle {
                width: 360; height: 168; radius: 12; color: "#2A2A2A"
                anchors.centerIn: parent
                Text { text: qsTr("确定执行？"); color: "white"; font.pixelSize: 18; anchors.horizontalCenter: parent.horizontalCenter; y: 36 }
                Row {
                    spacing: 16; anchors.horizontalCenter: parent.horizontalCenter; y: 100
                    PadKey { label: qsTr("取消"); width: 120; onClicked: bridge.confirmNo() }
                    PadKey { label: qsTr("确定"); width: 120; accent: true; onClicked: bridge.confirmYes() }
                }
            }
        }

        Rectangle {
            objectName: "hud"
            visible: bridge.debugHud && !bridge.hasError && !bridge.needLogin
            anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 8
            width: 220
            height: Math.min(parent.height - 16, Math.max(120, 22 * hudList.count + 16))
            color: "#CC111827"; radius: 6
            ListView {
                id: hudList
                anchors.fill: parent; anchors.margins: 8; clip: true
                model: bridge.debugHud ? bridge.hudTags : []
                delegate: Row {
                    height: 22
                    Text { width: 120; elide: Text.ElideRight; text: modelData.id; color: "#9CA3AF"; font.pixelSize: 12 }
                    TextInput {
                        width: 80; color: "white"; font.pixelSize: 12; text: String(modelData.v)
                        onAccepted: {
                            var n = Number(text)
                            bridge.setHudTag(modelData.id, (text !== "" && !isNaN(n)) ? n : text === "true")
                        }
                    }
                }
            }
        }

        Rectangle {
            anchors.fill: parent; z: 15
            visible: bridge.strobe && !bridge.hasError
            color: "#55B91C1C"
        }

        Rectangle {
            objectName: "toast"
            z: 16
            visible: bridge.toastText !== "" || bridge.offline
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom; anchors.bottomMargin: 24
            width: Math.min(520, toastColumn.implicitWidth + 32)
            height: toastColumn.implicitHeight + 16
            radius: 8; color: "#E11D48"
            Column {
                id: toastColumn
                anchors.centerIn: parent
                Text { objectName: "toastLine"; width: Math.min(488, implicitWidth); text: bridge.offline ? qsTr("Communication offline") : bridge.toastText; color: "white"; font.pixelSize: 14; wrapMode: Text.Wrap }
                Text { text: qsTr("Tap to retry"); color: "#FFE4E6"; font.pixelSize: 11 }
            }
            MouseArea { anchors.fill: parent; onClicked: bridge.retryWrite() }
        }

        Rectangle {
            z: 18
            visible: bridge.captureElementId !== "" && !numpad.visible && !textPad.visible
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom; anchors.bottomMargin: 12
            height: 36; width: Math.min(420, captureText.implicitWidth + 24)
            color: "#0C4A6E"; radius: 6
            Text {
                id: captureText
                anchors.centerIn: parent; color: "white"; font.pixelSize: 13
                text: bridge.captureKind === "table" ? qsTr("表格接收中 · 键盘/扫码枪输入，回车提交，Esc 结束")
                                                      : qsTr("字段接收中 · 键盘/扫码枪输入，回车提交，Esc 结束")
            }
        }

        LoginPad {
            objectName: "loginPad"
            z: 20
            anchors.fill: parent
            visible: bridge.needLogin && !bridge.hasError && !bridge.noProject
            screenBridge: bridge
            errorText: bridge.loginError
            onSubmitted: bridge.login(user, pin)
        }

        Rectangle {
            objectName: "diagPanel"
            z: 22
            visible: win.diagOpen
            anchors.fill: parent; anchors.margins: 40
            color: "#F0111827"; radius: 8
            Timer { interval: 1000; repeat: true; running: win.diagOpen; onTriggered: bridge.requestScriptDiag() }
            Column {
                anchors.fill: parent; anchors.margins: 16; spacing: 8
                Row {
                    spacing: 16
                    Text { text: qsTr("脚本诊断"); color: "white"; font.pixelSize: 18; font.bold: true }
                    Text { text: qsTr("F8 关闭"); color: "#9CA3AF"; font.pixelSize: 13 }
                    PadKey { label: qsTr("关闭"); width: 80; height: 28; onClicked: win.diagOpen = false }
                }
                Text {
                    objectName: "diagLine"
                    width: parent.width; wrapMode: Text.Wrap; color: "#E5E7EB"; font.pixelSize: 13
                    property var d: bridge.scriptDiag
                    text: "queueDepth=%1  dropped=%2  scriptTimeout=%3  plcQ=%4/%5  taskRun=%6  skip=%7  lastError=%8"
                          .arg(d.queueDepth || 0).arg(d.droppedCount || 0).arg(d.scriptTimeoutCount || 0)
                          .arg(d.plcWriteQueueDepth || 0).arg(d.plcWriteDropped || 0).arg(d.taskRunCount || 0)
                          .arg(d.taskSkippedCount || 0).arg(d.lastScriptError ? d.lastScriptError : qsTr("(无)"))
                }
                Row {
                    spacing: 8
                    Rectangle {
                        width: 260; height: 28; color: "#0F172A"; radius: 4
                        TextInput {
                            id: auditSearch
                            objectName: "diagSearch"
                            anchors.fill: parent; anchors.margins: 6
                            color: "white"; font.pixelSize: 13; clip: true
                            Keys.onReturnPressed: bridge.searchAudit("script_error", text)
                        }
                    }
                    PadKey { objectName: "diagSearchErrors"; label: qsTr("检索"); width: 80; height: 28; onClicked: bridge.searchAudit("script_error", auditSearch.text) }
                    PadKey { objectName: "diagSearchAll"; label: qsTr("全部"); width: 80; height: 28; onClicked: bridge.searchAudit("", auditSearch.text) }
                }
                Repeater {
                    model: bridge.auditHits
                    Text {
                        objectName: "diagHit" + index
                        width: parent.width; elide: Text.ElideRight; color: "#FCA5A5"; font.pixelSize: 12
                        text: [modelData.action, modelData.target, modelData.detail, modelData.source]
                              .map(function(v) { return v === undefined || v === null ? "" : String(v) }).join("  ")
                    }
                }
            }
        }

        Shortcut {
            sequence: "F8"
            context: Qt.ApplicationShortcut
            onActivated: {
                win.diagOpen = !win.diagOpen
                if (win.diagOpen) {
                    bridge.requestScriptDiag()
                    bridge.searchAudit("script_error", "")
                }
            }
        }

        Rectangle {
            objectName: "idlePage"
            z: 30
            anchors.fill: parent
            visible: bridge.noProject
            color: "#FFFFFF"
            Image {
                id: idleImage
                anchors.centerIn: parent
                source: "idle-empty.png"
                fillMode: Image.PreserveAspectFit
                width: Math.min(implicitWidth, parent.width - 48)
                height: implicitHeight > 0 ? width * implicitHeight / Math.max(1, implicitWidth) : 0
            }
            Text {
                objectName: "idleText"
                anchors.centerIn: parent
                visible: idleImage.status !== Image.Ready
                text: qsTr("当前没有下载任何画面\nNo screens have been downloaded")
                font.pixelSize: 32; horizontalAlignment: Text.AlignHCenter; color: "#374151"
            }
        }

        Numpad {
            id: numpad
            objectName: "numpad"
            z: 30
            anchors.fill: parent
            visible: false
            onAccepted: { bridge.enterValue(elementId, value); visible = false }
            onCancelled: visible = false
        }

        TextPad {
            id: textPad
            objectName: "textPad"
            z: 31
            anchors.fill: parent
            visible: false
            onAccepted: { bridge.enterText(elementId, text); visible = false }
            onCancelled: visible = false
        }

        Rectangle {
            objectName: "about"
            z: 50
            anchors.fill: parent
            visible: bridge.aboutVisible
            color: "#99000000"
            MouseArea { anchors.fill: parent; onClicked: bridge.dismissAbout() }
            Rectangle {
                anchors.centerIn: parent
                width: Math.min(480, parent.width - 32); height: aboutColumn.implicitHeight + 32
                color: "#1F2937"; radius: 10
                MouseArea { anchors.fill: parent }
                Column {
                    id: aboutColumn
                    anchors.fill: parent; anchors.margins: 16; spacing: 6
                    Text { text: qsTr("About %1").arg("palisade"); color: "white"; font.pixelSize: 18; font.bold: true }
                    Text { text: qsTr("Company") + ": Quorvantis"; color: "#D1D5DB" }
                    Text { text: qsTr("Website") + ": " + bridge.companyUrl; color: "#D1D5DB" }
                    Text { text: qsTr("Publish Version") + ": " + bridge.appVersion; color: "#D1D5DB" }
                    Text { text: qsTr("Build Info") + ": " + bridge.appGit; color: "#D1D5DB" }
                    PadKey { label: qsTr("OK"); width: 96; accent: true; onClicked: bridge.dismissAbout() }
                }
            }
        }
    }

    Connections {
        target: bridge
        function onOpenNumpad(elementId, value, min, max, decimals, password) {
            textPad.visible = false
            numpad.elementId = elementId
            numpad.password = password
            numpad.setInitial(value, min, max, decimals)
            numpad.visible = true
        }
        function onOpenTextPad(elementId, value, maxLength, charset, password) {
            numpad.visible = false
            textPad.elementId = elementId
            textPad.setInitial(value, maxLength, charset, password)
            textPad.visible = true
        }
    }
}
