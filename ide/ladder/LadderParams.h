#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <memory>

// The drawing settings of the ladder cells as one snapshot of the global
// parameter table. A scene takes a fresh snapshot at the start of every
// repaint, so the cells of one paint share it and no setting is held past it.
struct LadderParams
{
    int cellWidth = 80;      // Rect_WIGHT
    int cellHeight = 40;     // Rect_HIGH
    int border = 20;         // BORDER_WIGHT
    int middleWidth = 25;    // MIDDLE_WIGHT
    int middleHeight = 16;   // MIDDLE_HIGH
    int fbRectHeight = 20;   // FB_RECT_HIGH
    int fontSize = 13;       // ELM_FONTSIZE
    int maxColumns = 16;     // LDEDIT_MAX_COL
    int selectedPenSize = 2;
    int unselectedPenSize = 1;
    QColor selectedColor = QColor(192, 192, 192, 190);
    QColor selectedFontColor = QColor(0, 0, 191);
    QColor unselectedColor = QColor(0, 0, 0);
    QColor cursorColor = QColor(200, 200, 200);
    QColor boxColor = QColor(211, 211, 211);
    QColor boxHeadColor = QColor(96, 132, 144);
    // The cell fonts (ELM_FONTSIZE, one pixel smaller for long operands, the
    // comment font) with their metrics, made once per snapshot.
    QFont font;
    QFont smallFont;
    QFont commentFont;
    std::shared_ptr<const QFontMetricsF> metrics;
    std::shared_ptr<const QFontMetricsF> smallMetrics;
    std::shared_ptr<const QFontMetrics> commentMetrics;

    static const LadderParams &current();
    static void refresh();
};

// Colours of monitored values and constants.
inline QColor monitorOnColor() { return QColor(0x33, 0xCD, 0x00); }
inline QColor monitorOffColor() { return QColor(0xFF, 0xFF, 0xFF); }
// A bit the PLC link cannot read now: neither on nor off.
inline QColor monitorUnknownColor() { return QColor(0xC0, 0xC0, 0xC0); }
inline QColor constantColor() { return QColor(9, 134, 88); }
