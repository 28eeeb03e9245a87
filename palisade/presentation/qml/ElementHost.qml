import QtQuick 2.15

Item {
    id: host
    objectName: "host_" + String(m.id || "")
    property var m: ({})
    property var bridge
    property real fitScale: 1
    x: (Number(m.x) || 0) * fitScale
    y: (Number(m.y) || 0) * fitScale
    width: (Number(m.w) || 0) * fitScale
    height: (Number(m.h) || 0) * fitScale
    z: Number(m.z) || 0

    function widgetFor(type) {
        var t = String(type || "")
        var table = {
            "Numeric": "Numeric", "Input": "Numeric", "StringInput": "StringInput", "Lamp": "Lamp",
            "Slider": "Slider", "ComboBox": "ComboBox", "Label": "Label", "EnumText": "Label",
            "Button": "Button", "NavButton": "Button", "BackButton": "Button", "ToggleButton": "Button",
            "ImageButton": "Button", "Rectangle": "Shape", "Ellipse": "Shape", "Line": "Shape",
            "Arrow": "Shape", "Triangle": "Shape", "Pipe": "Shape", "Hotspot": "Shape", "Arc": "Shape",
            "Polyline": "Shape", "Polygon": "Shape", "MenuBar": "MenuBar", "Switch": "Switch",
            "CheckBox": "CheckBox", "Led": "Led", "Bar": "Bar", "ValueStick": "Bar", "ProgressBar": "Bar",
            "Clock": "Clock", "Calendar": "Calendar", "GroupBox": "GroupBox"
        }
        if (table[t] !== undefined)
            return "widgets/" + table[t] + ".qml"
        if (t === "Scene" || t.indexOf("Scene_") === 0)
            return "widgets/Scene.qml"
        return "WidgetHost.qml"
    }

    Loader {
        id: loader
        anchors.fill: parent
        asynchronous: false
        source: host.widgetFor(host.m.type)
        onLoaded: { item.bridge = host.bridge; item.m = Qt.binding(function() { return host.m }) }
    }

    Rectangle {
        anchors.fill: parent
        visible: host.m.writeFailed === true
        color: "transparent"; border.color: "#EF4444"; border.width: 2; radius: 4
    }
}
