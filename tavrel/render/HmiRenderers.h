#pragma once

#include <tavrel/TavrelPaintExport.h>

#include <QString>
#include <QStringList>

// The renderer families; each adds its renderers to the registry. Only the
// registry's start-up calls them.
void hmiRegisterButtonRenderers();
TAVREL_PAINT_EXPORT void hmiRegisterBasicRenderers();
TAVREL_PAINT_EXPORT void hmiRegisterControlRenderers();
TAVREL_PAINT_EXPORT void hmiRegisterPanelRenderers();

namespace Hmi {

// "0=Stop, 1=Run,,2": keys and labels in order (an entry without a key
// before "=" is both); either list may be null and is appended to.
TAVREL_PAINT_EXPORT void parseEnumOptions(const QString &options, QStringList *keys, QStringList *labels);
// The label of the key equal to the value, else label n for an index n, else the value.
TAVREL_PAINT_EXPORT QString lookupEnumText(const QString &options, const QString &value);
// The cell of equal cells along one axis under a position; -1 outside.
TAVREL_PAINT_EXPORT int hitUniformIndex(double pos, double extent, int count);

} // namespace Hmi
