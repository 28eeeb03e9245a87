// The plug-in's own code.
