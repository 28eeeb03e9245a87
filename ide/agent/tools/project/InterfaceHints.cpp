/*
 * Derives from a failed lint result which block pins and structure fields the model needs, and
 * adds them to that result. enrichLintResult parses the text and hands it to addInterfaceHints,
 * which maps declared variables to their types, then collects block and structure names from those
 * types, from the error messages and from the source lines the errors point at. blockPinsHint and
 * structFieldsHint turn the names into JSON objects, and appendInterfaceHint drops empty and
 * repeated ones. Names that cannot be looked up simply yield no hint.
 */
#include "InterfaceHints.h"

#include "ToolCatalogUtil.h"
#include <agent/tools/ToolContext.h>

#include <agent/AgentV2Util.h>
#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>

namespace AgentV2Util {

namespace {

const QString kKind = QStringLiteral("kind");
const QString kName = QStringLiteral("name");

// With (?m) each line is tried: "Pump1 : FB_Pump;" gives Pump1 and FB_Pump, "Count : INT := 5;"
// gives Count and INT. After the type only ":=", ";" or the line end may follow, so "Name :
// STRING[20];" does not match.
const QRegularExpression &declarationPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?m)^\\s*([A-Za-z_]\\w*)\\s*:\\s*([A-Za-z_]\\w*)\\s*(?::=|;|$)"));
    return pattern;
}

// Ignores case and captures a name of at least two characters, since \w+ must match something
// after the first letter.
const QRegularExpression &englishCallPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?i)in call to\\s+([A-Za-z_]\\w+)"));
    return pattern;
}

const QRegularExpression &chineseCallPattern()
{
    static const QRegularExpression pattern(QStringLiteral("调用\\s*([A-Za-z_]\\w+)"));
    return pattern;
}

// Captures the owner first and the member second. In Line.Pump.Speed the match takes Line.Pump, so
// Line is the name that gets looked up.
const QRegularExpression &memberAccessPattern()
{
    static const QRegularExpression pattern(QStringLiteral("([A-Za-z_]\\w*)\\.([A-Za-z_]\\w*)"));
    return pattern;
}

const QRegularExpression &lineCallPattern()
{
    static const QRegularExpression pattern(QStringLiteral("([A-Za-z_]\\w*)\\s*\\("));
    return pattern;
}

// Phrases in English and Chinese that mark an error as being about a member or a parameter; only
// for such errors is the source line itself examined.
const QRegularExpression &memberOrPinPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "(?i)(struct member|fb member|结构体成员|fb 成员|input parameter not found|output parameter not found|"
        "未找到输入参数|未找到输出形参|未找到形参|unknown input parameter|unknown output parameter|未知输入形参|"
        "未知输出形参)"));
    return pattern;
}

bool isBlockTypeName(const QString &name)
{
    return name.startsWith(QLatin1String("FB_"), Qt::CaseInsensitive)
           || name.startsWith(QLatin1String("FC_"), Qt::CaseInsensitive);
}

void addMatches(const QRegularExpression &pattern, const QString &text, QSet<QString> &names)
{
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1).trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
}

// Read from the frame above the project model through its access interface.
UserTypeAccess *structTypes(ProjectMag *project)
{
    // dynamic_cast gives null for an unset structForm as well as for one without this interface,
    // so callers need to test only the result.
    return project ? dynamic_cast<UserTypeAccess *>(project->structForm) : nullptr;
}

} // namespace

// When a name is declared twice, the later declaration replaces the earlier one in the map.
VariableTypeMap parseStVarTypes(const QString &text)
{
    VariableTypeMap types;
    for (auto it = declarationPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).trimmed();
        const QString type = match.captured(2).trimmed();
        if (!name.isEmpty() && !type.isEmpty())
            types.insert(name, type);
    }
    return types;
}

// Adds to the set without clearing it, so the names from several messages accumulate.
void calledBlocksInMessage(const QString &rawMessage, QSet<QString> &blocks)
{
    const QString message = rawMessage.trimmed();
    if (message.isEmpty())
        return;
    addMatches(englishCallPattern(), message, blocks);
    addMatches(chineseCallPattern(), message, blocks);
}

bool isMemberOrPinDiagnostic(const QString &rawMessage)
{
    const QString message = rawMessage.trimmed();
    return !message.isEmpty() && memberOrPinPattern().match(message).hasMatch();
}

// Owners that are not declared variables are skipped, because without a declared type there is
// nothing to look up.
void memberAccessTypesInLine(const QString &line, const VariableTypeMap &types, QSet<QString> &structTypes)
{
    for (auto it = memberAccessPattern().globalMatch(line); it.hasNext();) {
        const auto found = types.constFind(it.next().captured(1).trimmed());
        if (found != types.constEnd() && !found.value().trimmed().isEmpty())
            structTypes.insert(found.value().trimmed());
    }
}

// With Pump1 declared as FB_Pump, "Pump1(Run := TRUE);" yields FB_Pump, while "FC_Scale(3)" yields
// its own name. Only the first identifier before a parenthesis is examined, so a line starting
// with "IF (" yields an empty string.
QString calledBlockInLine(const QString &rawLine, const VariableTypeMap &types)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty())
        return QString();
    const QRegularExpressionMatch match = lineCallPattern().match(line);
    if (!match.hasMatch())
        return QString();
    const QString name = match.captured(1).trimmed();
    if (name.isEmpty())
        return QString();
    const auto found = types.constFind(name);
    if (found != types.constEnd())
        return found.value();
    return isBlockTypeName(name) ? name : QString();
}

// An empty object means no hint and is returned for a missing project, a failed lookup or no
// match. Otherwise the first match is used, and path, pins and call template are added only when
// they hold something.
QJsonObject blockPinsHint(ProjectMag *project, const QString &rawName)
{
    const QString name = rawName.trimmed();
    if (!project || name.isEmpty())
        return QJsonObject();
    QJsonObject lookup;
    if (!parseJsonObject(ToolCatalogUtil::lookupBlockPinsText(project, name).trimmed(), &lookup)
        || !lookup.value(QStringLiteral("ok")).toBool())
        return QJsonObject();
    const QJsonArray matches = lookup.value(QStringLiteral("matches")).toArray();
    if (matches.isEmpty())
        return QJsonObject();
    const QJsonObject first = matches.first().toObject();
    const QString foundName = first.value(kName).toString().trimmed();
    // The name from the lookup is preferred to the requested one, so that different spellings of
    // one block end up under the same key in appendInterfaceHint.
    QJsonObject hint{{kKind, QStringLiteral("fb")}, {kName, foundName.isEmpty() ? name : foundName}};
    const QString path = first.value(QStringLiteral("path")).toString().trimmed();
    if (!path.isEmpty())
        hint.insert(QStringLiteral("path"), path);
    const QJsonArray pins = first.value(QStringLiteral("pins")).toArray();
    if (!pins.isEmpty())
        hint.insert(QStringLiteral("pins"), pins);
    const QString callTemplate = first.value(QStringLiteral("call_template")).toString().trimmed();
    if (!callTemplate.isEmpty())
        hint.insert(QStringLiteral("call_template"), callTemplate);
    return hint;
}

// A type without fields in its snapshot gives an empty object, which appendInterfaceHint then
// drops.
QJsonObject structFieldsHint(ProjectMag *project, const QString &rawName)
{
    const QString name = rawName.trimmed();
    const UserTypeAccess *types = structTypes(project);
    if (!types || name.isEmpty())
        return QJsonObject();
    const QJsonArray fields = types->typeSnapshotJson(name).value(QStringLiteral("fields")).toArray();
    if (fields.isEmpty())
        return QJsonObject();
    return QJsonObject{{kKind, QStringLiteral("struct")}, {kName, name}, {QStringLiteral("fields"), fields}};
}

void appendInterfaceHint(const QJsonObject &hint, QJsonArray &hints, QSet<QString> &keys)
{
    if (hint.isEmpty())
        return;
    // An fb hint for FB_Pump gets the key "fb:fb_pump". A key of length 1 is just the colon, which
    // means that both kind and name are empty.
    const QString key = hint.value(kKind).toString() + QLatin1Char(':') + hint.value(kName).toString().trimmed().toLower();
    if (key.size() == 1 || keys.contains(key))
        return;
    keys.insert(key);
    hints.append(hint);
}

void addInterfaceHints(QJsonObject &result)
{
    // A missing lint_clean counts as true, so only a result that says false explicitly goes on.
    // The second test keeps a repeated call from extending fix_hint twice.
    if (result.value(QStringLiteral("lint_clean")).toBool(true) || result.contains(QStringLiteral("interface_hints")))
        return;
    ProjectMag *project = ToolContext::findProject(nullptr);
    if (!project)
        return;
    QString source = result.value(QStringLiteral("content")).toString();
    const QString variables = result.value(QStringLiteral("variables")).toString();
    // The variables go after the content, so line numbers that refer to the content still index
    // the same lines once the source is split.
    if (!variables.isEmpty())
        source += QLatin1Char('\n') + variables;
    const VariableTypeMap types = parseStVarTypes(source);
    QSet<QString> blocks;
    // Block types found in declarations are wanted even when no error mentions them.
    for (const QString &type : types) {
        if (isBlockTypeName(type.trimmed()))
            blocks.insert(type.trimmed());
    }
    QSet<QString> structs;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (const QJsonValue &value : result.value(QStringLiteral("diagnostics")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject diagnostic = value.toObject();
        const QString severity = diagnostic.value(QStringLiteral("severity")).toString();
        // A diagnostic without a severity is treated as an error.
        if (!severity.isEmpty() && severity.compare(QLatin1String("error"), Qt::CaseInsensitive) != 0)
            continue;
        const QString message = diagnostic.value(QStringLiteral("message")).toString();
        calledBlocksInMessage(message, blocks);
        const int line = diagnostic.value(QStringLiteral("line")).toInt();
        // Diagnostic lines count from 1. A missing number reads as 0 and is rejected here, before
        // it could index the list at -1.
        if (!isMemberOrPinDiagnostic(message) || line < 1 || line > lines.size())
            continue;
        memberAccessTypesInLine(lines.at(line - 1), types, structs);
        const QString called = calledBlockInLine(lines.at(line - 1), types);
        if (!called.isEmpty())
            blocks.insert(called);
    }
    QJsonArray hints;
    QSet<QString> keys;
    // The set tells FB_Pump from fb_pump, while the keys do not, so both spellings lead to one
    // hint.
    for (const QString &block : qAsConst(blocks))
        appendInterfaceHint(blockPinsHint(project, block), hints, keys);
    for (const QString &type : qAsConst(structs))
        appendInterfaceHint(structFieldsHint(project, type), hints, keys);
    if (hints.isEmpty())
        return;
    result.insert(QStringLiteral("interface_hints"), hints);
    const QString advice = QCoreApplication::translate(
        "AgentV2Util", "Use interface_hints for correct CALL pins / struct fields; do NOT Read FB/FC files for pins.");
    const QString fixHint = QStringLiteral("fix_hint");
    // An existing fix_hint is kept, and the advice follows it after a space.
    result.insert(fixHint, result.contains(fixHint)
                               ? result.value(fixHint).toString().trimmed() + QLatin1Char(' ') + advice
                               : advice);
}

QJsonObject withInterfaceHints(QJsonObject result)
{
    addInterfaceHints(result);
    return result;
}

// Text that is not a JSON object or has no lint errors comes back exactly as given. A failing
// result is written out again in compact form, even if no hint could be added.
QString enrichLintResult(const QString &resultText)
{
    QJsonObject result;
    if (!parseJsonObject(resultText.trimmed(), &result) || !lintHasErrors(resultText))
        return resultText;
    addInterfaceHints(result);
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

} // namespace AgentV2Util
