#pragma once

// Makes the frame classes of this folder those of the PLCs' "User variable",
// "Var monitor", "Program variable" and "Remote Variables" frames, and of the
// user type frames of the projects made from now on.
void installVariableFrames();
// Gives those frames back to the project's own default frames.
void uninstallVariableFrames();
