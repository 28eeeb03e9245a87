#pragma once

// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseAhead.h>

// The grammar rule a block's whole source is parsed from: 1 program, 4 function, else the start rule.
STParseAhead::EntryRule pouEntryRule(int programType);
