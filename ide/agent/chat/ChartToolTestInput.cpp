/*
 * Splits a typed tool command into a name and JSON arguments, and formats a tool's result for
 * display. looksLikeToolCommand is a cheap test that does not parse the JSON; parse does the full
 * check and reports a failure through the error field. Both split with splitCommand, so they agree
 * on where the name ends.
 */
#include "ChartToolTestInput.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Splits at the first line feed, else at the first space; false without either.
bool splitCommand(const QString &text, QString *name, QString *rest)
{
    // The line feed wins even when a space comes first: "Read file", a line feed and "{}" give the
    // name "Read file".
    int at = text.indexOf(QLatin1Char('\n'));
    if (at < 0)
        at = text.indexOf(QLatin1Char(' '));
    if (at < 0)
        return false;
    *name = text.left(at).trimmed();
    *rest = text.mid(at + 1).trimmed();
    return true;
}

} // namespace

bool ChartToolTestInput::looksLikeToolCommand(const QString &text)
{
    QString name;
    QString rest;
    if (!splitCommand(text.trimmed(), &name, &rest) || name.isEmpty() || rest.isEmpty())
        return false;
    // Only the opening brace is checked, so "Read {x" passes here and fails later in parse.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    return identifier.match(name).hasMatch() && rest.startsWith(QLatin1Char('{'));
}

ChartToolTestInput ChartToolTestInput::parse(const QString &text)
{
    ChartToolTestInput input;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        input.error = tr("Input is empty.");
        return input;
    }
    QString rest;
    if (!splitCommand(trimmed, &input.name, &rest)) {
        input.error = tr("Format: tool name followed by JSON, e.g. Read {\"path\":\"PLC0/Main\"}");
        return input;
    }
    if (input.name.isEmpty()) {
        input.error = tr("Tool name is missing.");
        return input;
    }
    if (rest.isEmpty())
        rest = QStringLiteral("{}");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(rest.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        // A JSON array parses without an error, so it needs a reason of its own. The name is
        // already set when this fails.
        const QString reason = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                             : tr("the arguments are not an object");
        input.error = tr("Invalid JSON arguments: %1").arg(reason);
        return input;
    }
    input.arguments = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    return input;
}

QString ChartToolTestInput::shownResult(const QString &result)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(result.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || document.isNull())
        return result;
    // Indented output ends with a line feed, which trimmed removes.
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}
