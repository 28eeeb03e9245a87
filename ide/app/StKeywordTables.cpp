/*
 * Builds the word lists for Structured Text. The three program-unit lists share one set of
 * statement words, so a word added to statementWords() reaches all of them. The lists are filled
 * during static initialisation, in the order they stand here, and static initialisers in other
 * source files must not read them.
 */
#include "StKeywordTables.h"

namespace {

const QStringList &statementWords()
{
    // A local static is built on first use, so it is ready when the lists below are initialised.
    static const QStringList words = {
        "IF",     "THEN",  "ELSIF",      "ELSE",   "END_IF",   "CASE",   "OF",       "END_CASE",
        "FOR",    "TO",    "BY",         "DO",     "END_FOR",  "WHILE",  "END_WHILE", "REPEAT",
        "UNTIL",  "END_REPEAT", "CALL",  "EXIT",   "CONTINUE", "RETURN", "GOTO",     "ASSERT",
        "TRUE",   "FALSE", "AND",        "OR",     "NOT",      "XOR",
    };
    return words;
}

QStringList unitKeywords(const char *begin, const char *end, const QStringList &tail = {})
{
    // The unit's own pair comes first, then the 30 statement words, then the tail:
    // stProgramKeywords holds 32 words and stFunctionBlockKeywords 34.
    return QStringList{QLatin1String(begin), QLatin1String(end)} + statementWords() + tail;
}

} // namespace

const QStringList stProgramKeywords = unitKeywords("PROGRAM", "END_PROGRAM");
const QStringList stFunctionBlockKeywords =
    unitKeywords("FUNCTION_BLOCK", "END_FUNCTION_BLOCK", {"THIS", "SUPER"});
const QStringList stFunctionKeywords = unitKeywords("FUNCTION", "END_FUNCTION");

// OF and TO are statement words as well, so a caller that joins the lists gets them twice.
const QStringList stTypeDeclKeywords = {
    "TYPE", "END_TYPE", "STRUCT", "END_STRUCT", "ENUM", "ARRAY", "OF", "POINTER", "TO", "REFERENCE",
};

// Some names stand twice, as the completion list has always shown them.
const QStringList stDataTypeNames = {
    "BOOL",  "SINT",  "USINT", "INT",   "UINT",   "DINT",   "UDINT", "LINT", "ULINT", "REAL", "LREAL", "TIME",
    "LTIME", "DATE",  "TIME_OF_DAY", "DT", "LDT", "TOD",    "STRING", "WSTRING", "BYTE", "WORD", "DWORD", "LWORD",
    "ANY",   "CHAR",  "WCHAR", "LWORD", "LREAL", "LTIME", "LDT",  "LTOD", "LDATE", "POINTER", "REFERENCE", "TO",
};

const QStringList stVarKeywords = {
    "VAR",        "VAR_INPUT",    "VAR_OUTPUT", "VAR_IN_OUT", "VAR_TEMP",  "VAR_GLOBAL",
    "VAR_EXTERNAL", "VAR_ACCESS", "CONSTANT",   "END_VAR",    "RETAIN",    "NON_RETAIN",
};

// Mixes words and symbols, so an identifier pattern cannot match every entry. MOD is not among the
// statement words, unlike AND, OR, XOR and NOT.
const QStringList stOperatorWords = {
    "AND", "OR", "XOR", "NOT", "MOD", "=",  "<>", "<",  ">",   "<=",  ">=",     "+",
    "-",   "*",  "/",   "**",  ":=",  "=>", "..", "ADR", "REF=", "SIZEOF", "LOWER_BOUND", "UPPER_BOUND",
};
