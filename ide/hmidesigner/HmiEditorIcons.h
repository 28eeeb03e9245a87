#pragma once

#include <QIcon>

// The screen editor's drawn tool icons, 0 to 27 (align, distribute, size,
// stacking, group, rotate, flip, select, style, duplicate, delete screen,
// grid, cursor guide); an unknown index gives an empty transparent icon.
QIcon hmiEditorPaintedIcon(int index);
