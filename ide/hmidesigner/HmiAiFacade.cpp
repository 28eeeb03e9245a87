/*
 * Translates between the assistant and the HMI project: paths and part names come in, findings and
 * hints go out. hmiLintItemFromDiagnostic splits a finding's text into message, severity, element
 * and position, and both the lint result and the JSON array are built from its items. For partial
 * content, hmiContentPartKeys gives the keys a part owns and hmiFilterPartKeys cuts a document
 * down to them.
 */
#include "HmiAiFacade.h"

#include <tavrel/model/HmiAiTexts.h>
#include "HmiManagerFrame.h"

#include <agent/base/ToolPaths.h>
#include <tavrel/model/HmiModel.h>

#include <QRegularExpression>

HmiResourcePath hmiParseResourcePath(const QString &path)
{
    HmiResourcePath result;
    QString text = path.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.compare(QLatin1String("resources"), Qt::CaseInsensitive) == 0) {
        result.valid = result.isFolder = true;
        result.relPath = QStringLiteral("resources");
        return result;
    }
    if (!text.startsWith(QLatin1String("resources/"), Qt::CaseInsensitive))
        return result;
    const QString name = text.mid(10);
    if (name.contains(QLatin1Char('/')) || !AgentV2Util::isValidHmiResourceName(name))
        return result;
    result.valid = true;
    result.fileName = name;
    result.relPath = QStringLiteral("resources/") + name;
    return result;
}

AiFrameDiagnostic hmiLintItemFromDiagnostic(const HmiFinding &finding)
{
    const QString &text = finding.text;
    static const QRegularExpression scriptCode(
        QStringLiteral("^(?:(.+?)\\s+)?(SCR-\\d+)\\s+(.+?)(?:\\s+at\\s+(\\d+):(\\d+))?$"));
    static const QRegularExpression position(QStringLiteral(" at (\\d+):(\\d+)$"));
    AiFrameDiagnostic item;
    item.message = text;
    item.severity = hmiDiagnosticSeverity(text);
    item.elementId = finding.elementId;
    const QRegularExpressionMatch match = scriptCode.match(text.trimmed());
    if (match.hasMatch()) {
        item.message = match.captured(2) + QLatin1Char(' ') + match.captured(3);
        if (!match.captured(4).isEmpty()) {
            item.line = match.captured(4).toInt();
            item.column = match.captured(5).toInt();
        }
        const QString where = match.captured(1);
        // Without a slash lastIndexOf gives -1, so the whole location is taken.
        if (item.elementId.isEmpty() && !where.isEmpty())
            item.elementId = where.mid(where.lastIndexOf(QLatin1Char('/')) + 1);
        return item;
    }
    // Other texts lose a closing " at 4:2" from the message once it is stored as line and column.
    const QRegularExpressionMatch at = position.match(text);
    if (at.hasMatch()) {
        item.line = at.captured(1).toInt();
        item.column = at.captured(2).toInt();
        item.message = text.left(at.capturedStart());
    }
    return item;
}

AiFrameLintResult hmiLintResultFromDiagnostics(const QVector<HmiFinding> &findings)
{
    AiFrameLintResult result;
    result.ok = true;
    result.lintSupported = true;
    result.details.insert(QStringLiteral("lint_mode"), QStringLiteral("hmi_validate"));
    for (const HmiFinding &finding : findings) {
        const AiFrameDiagnostic item = hmiLintItemFromDiagnostic(finding);
        result.diagnostics.append(item);
        // A severity other than "warning" clears ok, so an unfamiliar one counts as an error. The
        // string lists carry the full text, position included, while diagnostics carry the split
        // item.
        if (item.severity == QLatin1String("warning")) {
            result.warnings.append(finding.text);
        } else {
            result.ok = false;
            result.errors.append(finding.text);
        }
    }
    return result;
}

QJsonArray hmiDiagnosticsArray(const QVector<HmiFinding> &findings)
{
    QJsonArray array;
    QSet<QString> seen;
    for (const HmiFinding &finding : findings) {
        // The text alone decides, so the element reported is that of the first finding with it.
        if (seen.contains(finding.text))
            continue;
        seen.insert(finding.text);
        const AiFrameDiagnostic item = hmiLintItemFromDiagnostic(finding);
        QJsonObject object;
        object.insert(QStringLiteral("message"), item.message);
        object.insert(QStringLiteral("severity"), item.severity);
        if (item.line > 0) {
            object.insert(QStringLiteral("line"), item.line);
            object.insert(QStringLiteral("column"), item.column);
        }
        if (!item.elementId.isEmpty())
            object.insert(QStringLiteral("element_id"), item.elementId);
        array.append(object);
    }
    return array;
}

// An unknown name gives an empty list, which hmiFilterPartKeys reads as no filter, so a caller has
// to tell that case apart before filtering.
QStringList hmiContentPartKeys(const QString &part)
{
    const QString name = part.trimmed().toLower();
    static const QStringList single = {QStringLiteral("alarms"),  QStringLiteral("trends"),  QStringLiteral("nav"),
                                       QStringLiteral("users"),   QStringLiteral("settings"), QStringLiteral("runtime"),
                                       QStringLiteral("tags"),    QStringLiteral("scripts"), QStringLiteral("tasks"),
                                       QStringLiteral("connections")};
    if (single.contains(name))
        return {name};
    if (name == QLatin1String("recipes"))
        return {QStringLiteral("recipes"), QStringLiteral("currentRecipeId")};
    if (name == QLatin1String("locales"))
        return {QStringLiteral("locales"), QStringLiteral("strings"), QStringLiteral("defaultLang"),
                QStringLiteral("languages")};
    return {};
}

// Keys match in any letter case and keep the document's spelling. Names are appended to dropped,
// which may be null and is not cleared first.
QJsonObject hmiFilterPartKeys(const QJsonObject &document, const QStringList &keys, QStringList *dropped)
{
    if (keys.isEmpty())
        return document;
    QJsonObject kept;
    for (auto it = document.begin(); it != document.end(); ++it) {
        const QString &key = it.key();
        // These two keys survive any filter and are not reported as dropped.
        const bool always = key.compare(QLatin1String("schemaVersion"), Qt::CaseInsensitive) == 0 ||
                            key.compare(QLatin1String("mode"), Qt::CaseInsensitive) == 0;
        if (always || keys.contains(key, Qt::CaseInsensitive))
            kept.insert(key, it.value());
        else if (dropped)
            dropped->append(key);
    }
    return kept;
}

QString hmiContentWriteHint(const HmiManagerFrame *frame)
{
    // Without a frame the hint shows a sample root folder.
    return HmiAiTexts::contentWriteHint().arg(frame ? frame->hmiRootDir() : QStringLiteral("PLC_x/HMI"));
}

QString hmiLocalesWriteHint(const HmiManagerFrame *frame)
{
    return HmiAiTexts::localesHint().arg(frame ? frame->hmiRootDir() : QStringLiteral("PLC_x/HMI"));
}
