#pragma once

#include "HmiSchema.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Hmi {

// The one-line tables that element props hold: colour bands ("ranges"),
// normalised points ("points") and state tables ("states"). The parsers never
// fail: pieces they cannot use are skipped.
struct ColorBand
{
    double min = 0;
    double max = 0;
    QString color;
};

struct NormPoint
{
    double x = 0;
    double y = 0;
};

// StateRow comes from HmiSchema.h, shared with the runtime's records.

QVector<ColorBand> parseColorBands(const QString &text);
QVector<NormPoint> parseNormPoints(const QString &text);
QVector<StateRow> parseStateTable(const QString &text);
// Table rows: rows at ';' (empty rows skipped), cells at ',' (empty cells
// kept), every cell trimmed.
QVector<QStringList> parseTableRows(const QString &text);
QVector<NormPoint> regularPolygonPoints(int sides, double startDegrees);

// A row matches a state by equal text ignoring case, equal numbers, or the
// same truth word ("1", "true", "on" / "0", "false", "off").
bool stateRowMatches(const StateRow &row, const QString &state);
// The first matching row of the table; false (row untouched) when none.
bool lookupStateRow(const QString &table, const QString &state, StateRow *row);
// The colour of the last band that holds the value; empty when none.
QString colorBandForValue(const QString &bands, double value);

} // namespace Hmi
