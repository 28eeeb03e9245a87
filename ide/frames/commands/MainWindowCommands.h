#pragma once

#include <frames/CommandRegistry.h>

#include <plcmodel/PLC_Var.h>

#include <QString>

class PLC;
class QWidget;

// What the editors and panels ask of the main window beside its AI chat; the
// main window registers the handlers.
namespace IdeCommands {

// Activates the frame at `path` in `window`, handing it `showInfo` (a line, a cell).
inline const Command<void(QWidget *window, const QString &path, const QString &showInfo)> showFrame{"main.showFrame"};

// Lists the places that use `var` of `plc` in the reference dock of `window`.
inline const Command<void(QWidget *window, PLC_VAR_PTR var, PLC *plc)> showVarReferences{"main.showVarReferences"};

} // namespace IdeCommands
