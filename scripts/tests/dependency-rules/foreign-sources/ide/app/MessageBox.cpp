// The message box of the IDE.
