#pragma once

#include <QString>

// Writes a workbook with openpyxl from a Python list of rows: None leaves a
// cell out, '' makes a cell that holds a fill and no text. The path, or a
// test failure with Python's output.
QString writeOpenpyxlSheet(const QString &path, const QString &rows);
