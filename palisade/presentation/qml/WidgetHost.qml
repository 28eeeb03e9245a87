import QtQuick 2.15
import "Util.js" as U

// The panels without a widget file of their own, and every unknown type: its
// name in a grey frame. A press and a click go to the engine as for a button.
Rectangle {
    id: panel
    property var m: ({})
    property var bridge
    readonly property string type: String(m.type || "")
    readonly property string elementId: String(m.id || "")
    readonly property bool known: type === "RecipePanel" || type === "ReportPanel" || type === "LoginPanel"
    readonly property int fontSize: U.num(m.fontSize, 14)
    readonly property color textColor: U.color(m.color, "#E5E7EB")
    readonly property bool inputEnabled: U.inputEnabled(m)
    // The recipe tapped last; the payload's choice until then.
    property string tappedRecipe: ""
    readonly property var recipes: U.list(m.recipes)
    readonly property string selectedRecipe: {
        for (var i = 0; i < recipes.length; ++i)
            if (String(recipes[i].id) === tappedRecipe)
                return tappedRecipe
        if (U.text(m.recipeId, "") !== "")
            return String(m.recipeId)
        if (U.text(m.currentRecipeId, "") !== "")
            return String(m.currentRecipeId)
        return recipes.length > 0 ? String(recipes[0].id) : ""
    }
    visible: m.visible !== false
    color: known ? U.color(m.background, "#1F2937") : "#1F2937"
    border.color: "#6B7280"; border.width: 1
    clip: true

    MomentaryArea { anchors.fill: parent; m: panel.m; bridge: panel.bridge }

    Text {
        objectName: "widgetHostType"
        visible: !panel.known
        anchors.centerIn: parent
        width: parent.width - 4
        horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight
        text: panel.type; color: "#D1D5DB"; font.pixelSize: 12
    }

    Column {
        visible: panel.type === "LoginPanel"
        anchors.centerIn: parent
        spacing: 4
        Text {
            objectName: "loginPanelUser"
            anchors.horizontalCenter: parent.horizontalCenter
            text: U.truthy(panel.m.loggedIn) ? "User: " + U.text(panel.m.userName, "") : "Not logged in"
            color: panel.textColor; font.pixelSize: panel.fontSize; font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: U.truthy(panel.m.loggedIn) ? "Tap to logout / switch" : "Tap to login"
            color: "#94A3B8"; font.pixelSize: Math.max(10, panel.fontSize - 3)
        }
    }

    Text {
        id: title
        visible: panel.type === "ReportPanel"
        x: 8; width: parent.width - 16; height: visible ? 26 : 0
        verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
        text: U.text(panel.m.title, "") !== "" ? String(panel.m.title) : "Reports"
        color: panel.textColor; font.pixelSize: panel.fontSize; font.bold: true
    }

    ListView {
        id: list
        objectName: "panelRows"
        visible: panel.type === "RecipePanel" || panel.type === "ReportPanel"
        x: 1; y: title.height + 1
        width: parent.width - 2
        height: parent.height - y - (panel.type === "RecipePanel" ? buttons.height + 8 : 1)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.type === "RecipePanel" ? panel.recipes : (panel.type === "ReportPanel" ? U.list(panel.m.reports) : [])
        delegate: Rectangle {
            objectName: "panelRow" + index
            width: list.width; height: panel.fontSize + 14
            readonly property string rowId: U.text(modelData.id, "")
            color: panel.type === "RecipePanel" && rowId === panel.selectedRecipe ? "#1D4ED8" : "transparent"
            Text {
                anchors.fill: parent; anchors.leftMargin: 8
                verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
                text: U.text(modelData.name, "") !== "" ? String(modelData.name) : parent.rowId
                color: panel.textColor; font.pixelSize: panel.fontSize
            }
            MouseArea {
                anchors.fill: parent
                enabled: panel.inputEnabled
                onClicked: {
                    if (panel.type === "RecipePanel")
                        panel.tappedRecipe = parent.rowId
                    else
                        panel.bridge.exportReport(parent.rowId)
                }
            }
        }
    }
    Text {
        anchors.centerIn: list
        visible: panel.type === "RecipePanel" && panel.recipes.length === 0
        text: "No recipes"; color: "#94A3B8"; font.pixelSize: panel.fontSize
    }
    Row {
        id: buttons
        visible: panel.type === "RecipePanel"
        anchors.bottom: parent.bottom; anchors.bottomMargin: 4; anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: ["Load", "Save"]
            Rectangle {
                objectName: "recipe" + modelData
                width: 72; height: 30; radius: 6
                color: key.pressed ? "#475569" : "#334155"
                opacity: panel.selectedRecipe !== "" ? 1 : 0.5
                Text { anchors.centerIn: parent; text: modelData; color: "white"; font.pixelSize: 14 }
                MouseArea {
                    id: key
                    anchors.fill: parent
                    enabled: panel.inputEnabled && panel.selectedRecipe !== ""
                    onClicked: modelData === "Load" ? panel.bridge.loadRecipe(panel.selectedRecipe) : panel.bridge.saveRecipe(panel.selectedRecipe)
                }
            }
        }
    }
}
