#pragma once

#include "ScriptAst.h"
#include "ScriptRecords.h"
#include "ScriptVocabulary.h"

#include <QSet>
#include <QStringList>
#include <QVector>

namespace Hmi {

// What a caller tells the analyser about one script's place.
struct ScriptAnalyzeContext
{
    QString event;
    QString screenId;
    QString elementId;
    QString scriptName;
    QString instancePath;
    QStringList triggerTags;
    QSet<QString> knownTags;
    QSet<QString> knownScreens;
    QSet<QString> knownAlarms;
    QSet<QString> deniedTags;
    bool checkSymbols = false;
    bool allowPlaceholders = false;
    int maxSourceChars = 4096;
    int maxAstNodes = 512;
    int maxStatements = 128;
    int maxIfDepth = 8;
    int maxExprDepth = 16;
};

enum ScriptRefKind { RefTag = 0, RefScreen = 1, RefAlarm = 2, RefLanguage = 3 };

struct ScriptRef
{
    int kind = RefTag;
    QString name;
    QString api;
    int offset = 0;
    int line = 1;
    int column = 1;
};

struct ScriptAnalyzeResult
{
    ScriptAstNode tree;
    QVector<ScriptDiag> errors;
    QVector<ScriptDiag> warnings;  // SCR-041 only
    QVector<ScriptRef> refs;
};

// The longest source any context may ask for; a longer one is not even parsed.
constexpr int scriptHardMaxSourceChars = 16384;

ScriptAnalyzeResult analyzeScript(const QString &source, const ScriptAnalyzeContext &context);

// Whether a text is script-language source rather than an old line command.
bool looksLikeJsSubset(const QString &source);

// The 1-based line and column of a UTF-16 offset into a source.
void scriptSourcePosition(const QString &source, int offset, int *line, int *column);

// "$name$" with a name of 1 to 32 ASCII letters, digits or "_", not starting with a digit.
bool isWholePlaceholder(const QString &text, QString *name = nullptr);

// The message of the first naming rule the tag breaks, or empty.
QString tagIdRuleError(const TagDef &tag);
QVector<ScriptDiag> validateTagIds(const QVector<TagDef> &tags);

} // namespace Hmi
