#pragma once

#include <plcmodel/VarDeclarationText.h>

#include <QString>

#include <vector>

class ProjectLookup;

// Reads VAR ... END_VAR text with the ST grammar and the code generator in
// declaration mode. Both outputs are cleared first and stay empty on failure;
// `readBeforeRefusal`, where given, receives the variables that a text which
// parses but is refused (one variable too many) declares before its refusal, or of a text that does
// not parse, unparsedDeclarationsMark() alone.
bool parseVarDeclarationText(ProjectLookup *project, const QString &text, const QString &sourceName,
                             std::vector<PLC_VAR_PTR> &variables, std::vector<ExtraVarEntry> &extra,
                             QString *error, int programType,
                             std::vector<PLC_VAR_PTR> *readBeforeRefusal = nullptr);
// What a declaration text that does not parse leaves in its block's interface: one input without a
// name or a type, which tells the block's callers that it cannot be called yet.
PLC_VAR_PTR unparsedDeclarationsMark();
bool isUnparsedDeclarationsMark(const PLC_VAR_PTR &variable);
// The variables a block's declaration text declares, as its variable panel takes them: a text that is refused
// keeps the variables it declares before the refusal (its callers bind to them, and the build names the
// refusal alone). False with the reason.
bool readBlockDeclarations(ProjectLookup *project, const QString &text, const QString &blockPath, int programType,
                           std::vector<PLC_VAR_PTR> &variables, std::vector<ExtraVarEntry> &extra, QString *error);
