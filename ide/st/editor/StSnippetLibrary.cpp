/*
 * Fills a table of Structured Text templates at construction and answers which of them belong to a
 * given word. The templates live in a map keyed by prefix and name, next to a list of the distinct
 * prefixes; addSnippet is the one place that writes both, which keeps them in agreement. A lookup
 * scans the map and sorts its hits by priority. Bodies are returned as stored: the placeholder
 * names travel beside them and are not put into the text.
 */
#include "StSnippetLibrary.h"

#include <algorithm>

StSnippetLibrary::StSnippetLibrary()
{
    loadBuiltinSnippets();
}

void StSnippetLibrary::addSnippet(const StSnippet &snippet)
{
    // Prefix and name together form the key, so the three IF templates live side by side, while
    // adding the same pair again replaces the earlier template.
    snippets.insert(QStringLiteral("%1_%2").arg(snippet.prefix, snippet.name), snippet);
    // Templates can share a prefix, which is listed once, in the order of first arrival.
    if (!prefixes.contains(snippet.prefix))
        prefixes.append(snippet.prefix);
}

QList<StSnippetCompletion> StSnippetLibrary::completionsForPrefix(const QString &word) const
{
    QList<StSnippetCompletion> out;
    // The word is compared as given, case included: a lower-case if finds nothing among the
    // built-in templates although hasPrefix accepts it, so the caller has to pass IF.
    for (const StSnippet &s : snippets) {
        if (s.prefix == word)
            out.append({s.name, s.description, s.body, QStringLiteral("snippet"), s.priority, s});
    }
    // The map yields the IF templates in key order, with priorities 2, 3 and 1, and the sort turns
    // that into 1, 2, 3. Being stable, it leaves templates of equal priority in key order.
    std::stable_sort(out.begin(), out.end(), [](const StSnippetCompletion &a, const StSnippetCompletion &b) {
        return a.priority < b.priority;
    });
    return out;
}

bool StSnippetLibrary::hasPrefix(const QString &word) const
{
    // Only the word is raised to upper case, not the stored prefixes, so a template added under a
    // lower-case prefix is not found here. Signs such as := pass through unchanged.
    return prefixes.contains(word.toUpper());
}

void StSnippetLibrary::loadBuiltinSnippets()
{
    const QString flow = QStringLiteral("Control Flow");
    const QString loops = QStringLiteral("Loops");
    const QString structure = QStringLiteral("Program Structure");
    const QString declaration = QStringLiteral("Variable Declaration");
    const QString types = QStringLiteral("Type Definition");
    // Values are positional: prefix, name, description, body, placeholders, priority, category.
    // The first four are all strings, so swapping two of them still compiles. The double blank in
    // IF  THEN is the gap for the condition.
    const StSnippet builtins[] = {
        {"IF", "IF-THEN-END_IF", "IF statement with THEN and END_IF", "IF  THEN\n    \nEND_IF;",
         {"condition", "statements"}, 1, flow},
        {"IF", "IF-THEN-ELSE-END_IF", "IF statement with THEN, ELSE and END_IF",
         "IF  THEN\n    \nELSE\n    \nEND_IF;", {"condition", "statements", "else statements"}, 2, flow},
        {"IF", "IF-THEN-ELSIF-ELSE-END_IF", "IF statement with THEN, ELSIF, ELSE and END_IF",
         "IF  THEN\n    \nELSIF  THEN\n    \nELSE\n    \nEND_IF;",
         {"condition", "statements", "condition2", "elsif statements", "else statements"}, 3, flow},
        {"CASE", "CASE-OF-END_CASE", "CASE statement with OF and END_CASE",
         "CASE  OF\n    :\n        \n    :\n        \n    ELSE\n        \nEND_CASE;",
         {"variable", "value1", "statements", "value2", "statements", "else statements"}, 1, flow},
        {"FOR", "FOR-TO-DO-END_FOR", "FOR loop with TO, DO and END_FOR", "FOR  :=  TO  DO\n    \nEND_FOR;",
         {"i", "start", "end", "statements"}, 1, loops},
        {"FOR", "FOR-TO-BY-DO-END_FOR", "FOR loop with TO, BY, DO and END_FOR",
         "FOR  :=  TO  BY  DO\n    \nEND_FOR;", {"i", "start", "end", "step", "statements"}, 2, loops},
        {"WHILE", "WHILE-DO-END_WHILE", "WHILE loop with DO and END_WHILE", "WHILE  DO\n    \nEND_WHILE;",
         {"condition", "statements"}, 1, loops},
        {"REPEAT", "REPEAT-UNTIL-END_REPEAT", "REPEAT loop with UNTIL and END_REPEAT",
         "REPEAT\n    \nUNTIL \nEND_REPEAT;", {"statements", "condition"}, 1, loops},
        {"PROGRAM", "PROGRAM-END_PROGRAM", "PROGRAM block with END_PROGRAM",
         "PROGRAM \nVAR\n    \nEND_VAR\n\nBEGIN\n    \nEND_PROGRAM",
         {"ProgramName", "variable declarations", "program logic"}, 1, structure},
        {"FUNCTION", "FUNCTION-END_FUNCTION", "FUNCTION block with END_FUNCTION",
         "FUNCTION  : \nVAR_INPUT\n    \nEND_VAR\nVAR\n    \nEND_VAR\n\nBEGIN\n    \nEND_FUNCTION",
         {"FunctionName", "ReturnType", "input parameters", "local variables", "function logic"}, 1, structure},
        {"FUNCTION_BLOCK", "FUNCTION_BLOCK-END_FUNCTION_BLOCK", "FUNCTION_BLOCK with END_FUNCTION_BLOCK",
         "FUNCTION_BLOCK \nVAR_INPUT\n    \nEND_VAR\nVAR_OUTPUT\n    \nEND_VAR\nVAR\n    \nEND_VAR\n\nBEGIN\n    \n"
         "END_FUNCTION_BLOCK",
         {"FBName", "input parameters", "output parameters", "local variables", "function block logic"}, 1,
         structure},
        {"VAR", "VAR-END_VAR", "Variable declaration block", "VAR\n    : ;\nEND_VAR", {"variableName", "DataType"},
         1, declaration},
        {"VAR_INPUT", "VAR_INPUT-END_VAR", "Input variable declaration block", "VAR_INPUT\n    : ;\nEND_VAR",
         {"inputName", "DataType"}, 1, declaration},
        {"VAR_OUTPUT", "VAR_OUTPUT-END_VAR", "Output variable declaration block", "VAR_OUTPUT\n    : ;\nEND_VAR",
         {"outputName", "DataType"}, 1, declaration},
        {"TYPE", "TYPE-END_TYPE", "Type definition block", "TYPE\n    : ;\nEND_TYPE", {"TypeName", "BaseType"}, 1,
         types},
        {"STRUCT", "STRUCT-END_STRUCT", "Structure definition", "STRUCT\n    : ;\n    : ;\nEND_STRUCT",
         {"field1", "DataType1", "field2", "DataType2"}, 1, types},
        {"ARRAY", "ARRAY-OF", "Array definition", "ARRAY[..] OF ", {"0", "9", "DataType"}, 1, types},
        {"CALL", "CALL function", "Function call", "CALL ();", {"FunctionName", "parameter1", "parameter2"}, 1,
         "Function Call"},
        {":=", "Assignment", "Variable assignment", " := ;", {"variable", "value"}, 1, "Assignment"},
        {"//", "Single line comment", "Single line comment", "// ", {"comment"}, 1, "Comment"},
        {"(*", "Block comment", "Multi-line block comment", "(*\n    \n*)", {"comment"}, 1, "Comment"},
    };
    // Going through addSnippet fills the prefix list as well. Two rows with the same prefix and
    // name would leave only the later one.
    for (const StSnippet &s : builtins)
        addSnippet(s);
}
