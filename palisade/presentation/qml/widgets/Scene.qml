import QtQuick 2.15
import Hmi 1.0

SceneImage {
    property var m: ({})
    property var bridge
    visible: m.visible !== false
    scene: m
}
