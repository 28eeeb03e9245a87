#pragma once

#include <tavrel/HmiTheme.h>
#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QString>

// Facts the checks compute from a project rather than read from one record.

// 0 transparent, 1 a solid colour (in out), 2 unknown (it changes at run time
// or is a picture).
TAVREL_MODEL_EXPORT int hmiElementOwnBackground(const HmiElement &element, const HmiTheme &theme, QColor *out);
// The colour an element's text is drawn on, when it can be known.
TAVREL_MODEL_EXPORT bool hmiEffectiveBackground(const HmiDocument &screen, int elementIndex, const HmiTheme &theme,
                                          QColor *out);
// What the background of every element of one screen depends on, worked out
// once when all of them are asked for.
struct HmiBackgroundPlan
{
    QColor page;
    QVector<int> order; // element indices from the bottom up
    QVector<int> kinds; // hmiElementOwnBackground of each element
    QVector<QColor> fills;
    // Where each element stands in order, and the positions of the elements
    // with a background of their own by the grid cells they cover (those that
    // cover very many cells apart): an element asks only the few that may lie
    // under it, not the whole screen.
    QVector<int> position;
    QHash<quint64, QVector<int>> cells;
    QVector<int> spanning;
};
TAVREL_MODEL_EXPORT HmiBackgroundPlan hmiBackgroundPlan(const HmiDocument &screen, const HmiTheme &theme);
TAVREL_MODEL_EXPORT bool hmiEffectiveBackground(const HmiDocument &screen, const HmiBackgroundPlan &plan, int elementIndex,
                                          QColor *out);
TAVREL_MODEL_EXPORT QColor hmiBlendOver(const QColor &below, const QColor &above);
TAVREL_MODEL_EXPORT bool hmiIsTextLikeType(const QString &type);
TAVREL_MODEL_EXPORT bool hmiJsonHasContent(const QJsonObject &props, const QString &key);
TAVREL_MODEL_EXPORT double hmiLinearChannel(int channel);
TAVREL_MODEL_EXPORT bool hmiIsColorPropKey(const QString &key);
// The first binding of the prop (any case) decides.
TAVREL_MODEL_EXPORT bool hmiHasBoundVar(const HmiElement &element, const QString &prop);
