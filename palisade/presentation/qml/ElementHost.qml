import QtQuick 2.15
import "Util.js" as U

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
            "Clock": "Clock", "AnalogClock": "AnalogClock", "MovingText": "MovingText", "Switch": "Switch",
            "Stepper": "Stepper", "Numeric": "Numeric", "Input": "Numeric", "StringInput": "StringInput",
            "Lamp": "Lamp", "Led": "Led", "Jar": "Jar", "Gauge": "Gauge", "Slider": "Slider",
            "Bar": "Bar", "ValueStick": "Bar", "ProgressBar": "Bar", "CheckBox": "CheckBox",
            "RadioButton": "RadioButton", "ComboBox": "ComboBox",
            "Button": "Button", "NavButton": "Button", "BackButton": "Button", "ToggleButton": "Button",
            "ImageButton": "Button", "Label": "Label", "EnumText": "Label",
            "Rectangle": "Shape", "Ellipse": "Shape", "Line": "Shape", "Arrow": "Shape", "Triangle": "Shape",
            "Pipe": "Shape", "Hotspot": "Shape", "Arc": "Shape", "Polyline": "Shape", "Polygon": "Shape",
            "Image": "Symbol", "Gif": "Symbol", "Roller": "Roller", "GroupBox": "GroupBox",
            "TextArea": "TextArea", "ListView": "ListView", "Calendar": "Calendar", "QrCode": "CodeMark",
            "Barcode": "CodeMark", "Trend": "Trend", "Chart": "Chart", "AuditLog": "AuditLog",
            "AlarmBanner": "AlarmBanner", "AlarmTable": "AlarmTable", "Table": "Table", "MenuBar": "MenuBar"
        }
        if (table[t] !== undefined)
            return "widgets/" + table[t] + ".qml"
        if (t.length > 6 && t.slice(-6) === "Symbol")
            return "widgets/Symbol.qml"
        if (t === "Scene" || t.indexOf("Scene_") === 0)
            return "widgets/Scene.qml"
        return "WidgetHost.qml"
    }

    // Animation: attached only while it runs, so still widgets are drawn in place.
    readonly property string animType: String(m.animType || "none").toLowerCase()
    readonly property bool animating: {
        if (m.animEnabled === false || m.animEnabled === "false" || animType === "" || animType === "none")
            return false
        var when = String(m.animWhen || "always").toLowerCase()
        if (when === "always")
            return true
        if (when === "active")
            return U.truthy(m.active)
        if (when === "value") {
            var v = Number(m.value)
            return !isNaN(v) && U.num(m.animMin, 0) <= v && v <= U.num(m.animMax, 0)
        }
        return false
    }
    readonly property bool animRunning: animating && visible
    readonly property int animPeriod: Math.max(120, U.num(m.animPeriod, 0) || 1000)
    readonly property real animAmp: (U.num(m.animAmp, 0) || 8) * fitScale
    onAnimRunningChanged: if (!animRunning) { stage.opacity = 1; shift.x = 0; shift.y = 0; turn.angle = 0; grow.xScale = 1; grow.yScale = 1 }

    Translate { id: shift }
    Rotation { id: turn; origin.x: host.width / 2; origin.y: host.height / 2 }
    Scale { id: grow; origin.x: host.width / 2; origin.y: host.height / 2 }

    Item {
        id: stage
        objectName: "stage"
        anchors.fill: parent
        transform: !host.animRunning ? [] : (host.animType === "rotate" ? [turn] : (host.animType === "scale" ? [grow]
                   : (host.animType === "movex" || host.animType === "movey" ? [shift] : [])))
        Loader {
            id: loader
            objectName: "widgetLoader"
            anchors.fill: parent
            asynchronous: false
            source: host.widgetFor(host.m.type)
            opacity: host.m.quality !== undefined && host.m.quality !== null && host.m.quality !== "good" ? 0.55 : 1
            onLoaded: { item.bridge = host.bridge; item.m = Qt.binding(function() { return host.m }) }
        }
    }

    Loader {
        objectName: "animator"
        active: host.animRunning
        sourceComponent: host.animType === "blink" ? blink : (host.animType === "rotate" ? rotate
                         : (host.animType === "scale" ? scale : (host.animType === "movex" || host.animType === "movey" ? move : null)))
    }
    Component {
        id: blink
        SequentialAnimation {
            running: true; loops: Animation.Infinite
            NumberAnimation { target: stage; property: "opacity"; to: 0.25; duration: host.animPeriod / 2 }
            NumberAnimation { target: stage; property: "opacity"; to: 1; duration: host.animPeriod / 2 }
        }
    }
    Component {
        id: move
        SequentialAnimation {
            running: true; loops: Animation.Infinite
            NumberAnimation { target: shift; property: host.animType === "movey" ? "y" : "x"; to: host.animAmp; duration: host.animPeriod / 2 }
            NumberAnimation { target: shift; property: host.animType === "movey" ? "y" : "x"; to: -host.animAmp; duration: host.animPeriod / 2 }
        }
    }
    Component {
        id: rotate
        NumberAnimation { running: true; loops: Animation.Infinite; target: turn; property: "angle"; from: 0; to: 360; duration: host.animPeriod }
    }
    Component {
        id: scale
        SequentialAnimation {
            running: true; loops: Animation.Infinite
            ParallelAnimation {
                NumberAnimation { target: grow; property: "xScale"; to: 1 + host.animAmp / 40; duration: host.animPeriod / 2 }
                NumberAnimation { target: grow; property: "yScale"; to: 1 + host.animAmp / 40; duration: host.animPeriod / 2 }
            }
            ParallelAnimation {
                NumberAnimation { target: grow; property: "xScale"; to: 1; duration: host.animPeriod / 2 }
                NumberAnimation { target: grow; property: "yScale"; to: 1; duration: host.animPeriod / 2 }
            }
        }
    }

    // The refused-write frame, created only while needed.
    Loader {
        anchors.fill: parent
        active: host.m.writeFailed === true
        sourceComponent: Rectangle { objectName: "writeFailedFrame"; color: "transparent"; border.color: "#EF4444"; border.width: 2; radius: 4 }
    }
}
