#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QString>

struct HmiComponentInfo;
struct HmiElement;

// The catalogue's renderer, "svg" for a symbol, else the type's built-in id.
TAVREL_MODEL_EXPORT QString hmiRendererId(const HmiComponentInfo *info, const HmiElement &element);

// What the elements of a renderer name elsewhere in the project, for the
// project's checks, which run without painting: the screens of a menu bar's
// items, the trend of a trend's "trendId". The renderers answer the same.
TAVREL_MODEL_EXPORT bool hmiRendererChecksNavTargets(const QString &rendererId);
TAVREL_MODEL_EXPORT bool hmiRendererSamplesTrendHistory(const QString &rendererId);
