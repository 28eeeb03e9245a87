import QtQuick 2.15

// Rows of character keys; letters follow the caps state.
Column {
    id: keys
    property var rows: []
    property bool caps: false
    property int keyWidth: 48
    signal key(string c)
    spacing: 6
    Repeater {
        model: keys.rows
        Row {
            spacing: 4
            Repeater {
                model: String(modelData).split("")
                PadKey {
                    width: keys.keyWidth
                    label: keys.caps ? modelData.toUpperCase() : modelData.toLowerCase()
                    onClicked: keys.key(label)
                }
            }
        }
    }
}
