#pragma once

#include <plcmodel/VarDeclarationText.h>

#include <QString>

#include <vector>

class ProjectLookup;

// Reads VAR ... END_VAR text with the ST grammar and the code generator in
// declaration mode. Both outputs are cleared first and stay empty on failure;
// `readBeforeRefusal`, where given, receives the variables that a text which
// parses but is refused (one variable too many) declares before its refusal.
bool parseVarDeclarationText(ProjectLookup *project, const QString &text, const QString &sourceName,
                             std::vector<PLC_VAR_PTR> &variables, std::vector<ExtraVarEntry> &extra,
                             QString *error, int programType,
                             std::vector<PLC_VAR_PTR> *readBeforeRefusal = nullptr);
