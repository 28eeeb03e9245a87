#pragma once

#include <QString>

// One diagnostic of a compile in diagnostics mode or of the editor's syntax check.
struct StDiagnostic
{
    int line = 0;
    int column = 0;
    int length = 0;
    QString message;
    QString severity;  // "error" or "warning"
    QString section;
};
