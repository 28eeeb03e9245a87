#pragma once

// Makes the user variable and monitor frames the classes of the PLCs'
// "User variable" and "Var monitor" frames.
void installVariableFrames();
