// One scene SVG as a pack carries it: the safety check, its node ids and
// animations, then, for what passes, rendering with driven values and freezing
// its animations.
#include "FuzzSupport.h"

#include <hmi-schema/scene/SceneSvg.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray svg = fuzzBytes(data, size);
    const bool safe = Hmi::sceneSvgIsSafe(svg);
    const QStringList ids = Hmi::sceneSvgNodeIds(svg);
    (void)Hmi::sceneHasAnimations(svg);
    if (!safe)
        return 0;
    QVector<Hmi::SceneDriverValue> values;
    for (const QString &map : Hmi::sceneAllowedMaps()) {
        Hmi::SceneDriverValue v;
        v.node = ids.value(0);
        v.map = map;
        v.value = 0.5;
        values.append(v);
    }
    (void)Hmi::sceneRender(svg, values, 1234);
    (void)Hmi::sceneFreezeAnimations(svg, 1234);
    if (!ids.isEmpty())
        (void)Hmi::sceneDriverChangesNode(svg, ids.first(), QStringLiteral("rotate"));
    return 0;
}
