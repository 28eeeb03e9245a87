/*
 * Registers the element model and the scene item with QML and loads the compiled-in QML resources.
 */
#include "RuntimeQmlTypes.h"

#include "ElementModel.h"
#include "HmiSceneItem.h"

#include <QtQml>

// Q_INIT_RESOURCE does not work inside a namespace, hence this global function.
static void initRuntimeQml()
{
    Q_INIT_RESOURCE(runtime_qml);
}

namespace Hmi {

void registerRuntimeQmlTypes()
{
    initRuntimeQml();
    qmlRegisterUncreatableType<ElementModel>("Hmi.Runtime", 1, 0, "ElementModel",
                                             QStringLiteral("obtained from bridge.elementModel"));
    qmlRegisterType<HmiSceneItem>("Hmi", 1, 0, "SceneImage");
}

} // namespace Hmi
