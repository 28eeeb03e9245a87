/*
 * Has Python's openpyxl write a workbook for tests, giving them a file made by another library.
 * The rows are a Python expression: None leaves a cell out, and an empty string makes a cell with
 * a fill but no value.
 */
#include "OpenpyxlSheet.h"

#include <gtest/gtest.h>

#include <platform/xlsx/tests/Openpyxl.h>

QString writeOpenpyxlSheet(const QString &path, const QString &rows)
{
    QString output;
    // Python's output is shown when the script fails.
    EXPECT_TRUE(runPython("import sys, openpyxl\nfrom openpyxl.styles import PatternFill\n"
                          "wb = openpyxl.Workbook(); ws = wb.active\n"
                          "for r, row in enumerate(eval(sys.argv[2]), 1):\n"
                          "    for c, v in enumerate(row, 1):\n"
                          "        if v is None: continue\n"
                          "        cell = ws.cell(r, c)\n"
                          "        if v == '': cell.fill = PatternFill('solid', fgColor='FFFF00')\n"
                          "        else: cell.value = v\n"
                          "wb.save(sys.argv[1])\n",
                          {path, rows}, &output))
        << qPrintable(output);
    return path;
}
