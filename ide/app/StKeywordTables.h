#pragma once

#include <QStringList>

// Upper-case word lists shared by the Structured Text highlighter, completion
// and reserved-word test. Each program-unit list is stored whole.
extern const QStringList stProgramKeywords;
extern const QStringList stFunctionBlockKeywords;
extern const QStringList stFunctionKeywords;
extern const QStringList stTypeDeclKeywords;
extern const QStringList stDataTypeNames;
extern const QStringList stVarKeywords;
extern const QStringList stOperatorWords;
