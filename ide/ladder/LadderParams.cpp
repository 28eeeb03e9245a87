/*
 * Turns the global parameter map into one typed snapshot of ladder sizes, colours and fonts. The
 * first call of current fills it; later changes of the map show only after another refresh, which
 * overwrites the same object, so references handed out earlier see the new values. A refresh also
 * passes the column setting and the call box measure on to the cell code.
 */
#include "LadderParams.h"

#include "CallBoxRules.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/NetworkCells.h>
#include <ladder/doc/OwnedCellsHost.h>

#include <app/Global.h>

#include <QGuiApplication>

#include <algorithm>

namespace {

LadderParams snapshot;
bool taken = false;

int intParam(const Global_Param &params, const char *key, int fallback)
{
    // A missing key or unreadable number clears ok and yields the fallback; a stored 0 or negative
    // number is taken as it is.
    bool ok = false;
    const int value = params.value(QLatin1String(key)).toInt(&ok);
    return ok ? value : fallback;
}

QColor colourParam(const Global_Param &params, const char *key, const QColor &fallback)
{
    const QVariant value = params.value(QLatin1String(key));
    const QColor colour = value.value<QColor>();
    return colour.isValid() ? colour : fallback;
}

// Reads the snapshot on each call, so cell sizes follow a refresh without a new registration.
CellMetrics ideMetrics()
{
    const LadderParams &p = LadderParams::current();
    return CellMetrics{p.cellWidth, p.cellHeight, p.border};
}

} // namespace

const LadderParams &LadderParams::current()
{
    if (!taken)
        refresh();
    return snapshot;
}

void LadderParams::refresh()
{
    const Global_Param &params = Global::instance()->params;
    // A default-built object supplies the fallbacks, so the default values are kept in one place.
    const LadderParams d;
    LadderParams p;
    p.cellWidth = intParam(params, "Rect_WIGHT", d.cellWidth);
    p.cellHeight = intParam(params, "Rect_HIGH", d.cellHeight);
    p.border = intParam(params, "BORDER_WIGHT", d.border);
    p.middleWidth = intParam(params, "MIDDLE_WIGHT", d.middleWidth);
    p.middleHeight = intParam(params, "MIDDLE_HIGH", d.middleHeight);
    p.fbRectHeight = intParam(params, "FB_RECT_HIGH", d.fbRectHeight);
    p.fontSize = intParam(params, "ELM_FONTSIZE", d.fontSize);
    p.maxColumns = intParam(params, "LDEDIT_MAX_COL", d.maxColumns);
    setLadderColumnSetting(p.maxColumns);
    setCallBoxMeasure(&callBoxCells);
    p.selectedPenSize = intParam(params, "SELECTED_PEN_SIZE", d.selectedPenSize);
    p.unselectedPenSize = intParam(params, "UN_SELECTED_PEN_SIZE", d.unselectedPenSize);
    p.selectedColor = colourParam(params, "SELECTED_COLOR", d.selectedColor);
    p.selectedFontColor = colourParam(params, "SELECTED_FONT_COLOR", d.selectedFontColor);
    p.unselectedColor = colourParam(params, "UN_SELECTED_COLOR", d.unselectedColor);
    p.cursorColor = colourParam(params, "CURSOR_COLOR", d.cursorColor);
    p.boxColor = colourParam(params, "USER_FUN_BCKCOL", d.boxColor);
    p.boxHeadColor = colourParam(params, "USER_FUN_HER_BCKCOL", d.boxHeadColor);
    p.font = QGuiApplication::font();
    p.font.setPixelSize(p.fontSize);
    p.smallFont = p.font;
    // One pixel below the main font but at least 6: size 12 gives 11, size 5 gives 6.
    p.smallFont.setPixelSize(std::max(p.fontSize - 1, 6));
    p.commentFont = QGuiApplication::font();
    p.commentFont.setPixelSize(8);
    p.commentFont.setItalic(true);
    // Metrics are built only when the fonts changed: building them loads the font.
    if (taken && snapshot.font == p.font && snapshot.smallFont == p.smallFont && snapshot.commentFont == p.commentFont) {
        p.metrics = snapshot.metrics;
        p.smallMetrics = snapshot.smallMetrics;
        p.commentMetrics = snapshot.commentMetrics;
    } else {
        p.metrics = std::make_shared<const QFontMetricsF>(p.font);
        p.smallMetrics = std::make_shared<const QFontMetricsF>(p.smallFont);
        p.commentMetrics = std::make_shared<const QFontMetrics>(p.commentFont);
    }
    snapshot = p;
    // Only the first run finds taken still false, so the metrics source is registered once.
    if (!taken)
        Element::setMetricsSource(&ideMetrics);
    taken = true;
}
