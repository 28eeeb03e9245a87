/*
 * Detects a block that was written with declarations but no statements, and marks the write result
 * so that the agent is told to fill the body. The body is the text between the last END_VAR and
 * the closing keyword after it, with comments removed. Results of other tools, other paths and
 * failed writes pass through unchanged.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/ToolCall.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>

namespace AgentV2Util {

QString stripStComments(const QString &text)
{
    // The match is lazy, so code between two block comments on one line is kept.
    static const QRegularExpression blockComment(QStringLiteral("\\(\\*[\\s\\S]*?\\*\\)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString rest = text;
    // Block comments go first because they can span lines, which the line-by-line pass below
    // couldn't pair up.
    rest.remove(blockComment);
    QStringList kept;
    for (const QString &rawLine : rest.split(QLatin1Char('\n'))) {
        QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("//")))
            continue;
        const int lineComment = line.indexOf(QLatin1String("//"));
        if (lineComment >= 0)
            line = line.left(lineComment).trimmed();
        if (!line.isEmpty())
            kept << line;
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

bool isProgramBodyEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    const int endVar = trimmed.lastIndexOf(QLatin1String("END_VAR"), -1, Qt::CaseInsensitive);
    // Without END_VAR there is no known start of the body, so the text isn't reported as empty.
    // The same holds below when no closing keyword is found.
    if (endVar < 0)
        return false;
    int end = trimmed.indexOf(QLatin1String("END_FUNCTION_BLOCK"), endVar, Qt::CaseInsensitive);
    if (end < 0)
        end = trimmed.indexOf(QLatin1String("END_FUNCTION"), endVar, Qt::CaseInsensitive);
    if (end < 0)
        return false;
    const int bodyStart = endVar + 7;
    return stripStComments(trimmed.mid(bodyStart, end - bodyStart)).isEmpty();
}

QString markEmptyProgramBody(const AgentV2::ToolCall &call, const QString &resultText)
{
    if (!isProjectWriteTool(call.name.trimmed()))
        return resultText;
    const QString path = toolArgPath(call.argumentsObject());
    if (!isPouPath(path) || !call.argumentsAreObject())
        return resultText;
    const QString content = toolArgsContentText(call.argumentsObject());
    // Empty content must be ruled out first, since isProgramBodyEmpty() would report it as an
    // empty body.
    if (content.isEmpty() || !isProgramBodyEmpty(content))
        return resultText;
    QJsonObject result;
    if (!parseJsonObject(resultText, &result) || !result.value(QStringLiteral("ok")).toBool())
        return resultText;
    result.insert(QStringLiteral("program_body_empty"), true);
    // insert() replaces a "hint" the result may already have.
    result.insert(QStringLiteral("hint"),
                  QCoreApplication::translate(
                      "AgentV2Util",
                      "Empty program body: put executable ST between the last END_VAR and END_FUNCTION_BLOCK; do not "
                      "leave an interface-only skeleton. Use Write/StrReplace to fill the body until lint_clean=true "
                      "(optional ReadLints(build=true, path=\"%1\")); then plan_substep_advance.")
                      .arg(path));
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

} // namespace AgentV2Util
