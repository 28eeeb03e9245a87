#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Hmi {

// One diagnostic of the script language, from the lexer, parser, analyser,
// interpreter or the library and task validators alike.
struct ScriptDiag
{
    QString code;
    QString message;
    QString severity = QStringLiteral("error");
    int offset = 0;
    int line = 1;
    int column = 1;
    QString screenId;
    QString elementId;
    QString scriptName;
    QString instancePath;

    bool isWarning() const { return severity == QLatin1String("warning"); }
};

struct ScriptDiagCode
{
    QString code;
    QString severity;
    QString title;
};

// The fixed word lists. Built when the library loads, read-only afterwards, so
// any thread may read them. Lookups are case-sensitive.
extern const QSet<QString> scriptReservedWords;
extern const QSet<QString> scriptAllowedEvents;
extern const QSet<QString> scriptOpenCloseEvents;
extern const QSet<QString> scriptBlacklistedMembers;
extern const QStringList scriptCtxFields;
extern const QSet<QString> scriptStringCtxFields;
extern const QSet<QString> scriptDeprecatedHostApis;
extern const QStringList scriptMathFunctions;
extern const QStringList scriptHostMembers;
extern const QVector<ScriptDiagCode> scriptDiagCodeTable;

// The table entry of a code, or null for a code outside the table.
const ScriptDiagCode *scriptDiagCodeInfo(const QString &code);

// Component types that project validation treats specially; membership ignores
// letter case (QStringList::contains with Qt::CaseInsensitive).
extern const QStringList valueBindingTypes;
extern const QStringList activeBindingTypes;
extern const QStringList clickActionTypes;

} // namespace Hmi
