#pragma once

namespace Hmi {

// The QML types of the runtime's screens: "ElementModel" of "Hmi.Runtime"
// (uncreatable) and the scene item "SceneImage" of "Hmi"; and the QML files.
void registerRuntimeQmlTypes();

} // namespace Hmi
