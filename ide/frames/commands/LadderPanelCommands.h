#pragma once

#include <frames/CommandRegistry.h>

#include <QList>

class LadderVarPanel;
class QUndoStack;
class ldeditsForm;

namespace IdeCommands {

// The variable panel of a ladder function block or function; the variables
// library registers its maker at start. kinds: the variable sections the panel
// offers (0 input, 1 output, 2 in-out, 3 static).
inline const Command<LadderVarPanel *(ldeditsForm *editor, const QList<int> &kinds, QUndoStack *undoStack)>
    makeLadderVarPanel{"ladder.makeVarPanel"};

} // namespace IdeCommands
