#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/util/PlainJsonPrefix.h>
#include <agent/util/TolerantJsonScanner.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>

namespace AgentV2Util {

namespace {

const QRegularExpression &pathMemberPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\"path\"\\s*:\\s*\"([^\"]+)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &textContentPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\"content\"\\s*:\\s*\""));
    return pattern;
}

const QRegularExpression &objectContentPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\"content\"\\s*:\\s*\\{"));
    return pattern;
}

const QRegularExpression &commentPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\"comment\"\\s*:\\s*\"((?:\\\\.|[^\"\\\\])*)\""));
    return pattern;
}

// From start up to an unescaped quote or the end of the text, decoded.
QString stringValueUpToCut(const QString &text, int start)
{
    QString raw;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            break;
        raw += c;
        if (c == QLatin1Char('\\') && i + 1 < text.size())
            raw += text.at(++i);
    }
    return unescapeJsonString(raw);
}

QString shownPath(const QString &path)
{
    const QString trimmed = path.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("(path)") : trimmed;
}

bool isScreenObject(const QJsonObject &screen)
{
    if (screen.isEmpty())
        return false;
    if (!screen.value(QStringLiteral("elements")).toArray().isEmpty())
        return true;
    for (const char *key : {"background", "description", "screenId", "kind"}) {
        if (screen.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

} // namespace

QString contentStringValue(const QString &text)
{
    const QRegularExpressionMatch match = textContentPattern().match(text);
    return match.hasMatch() ? stringValueUpToCut(text, match.capturedEnd()) : QString();
}

QString contentObjectText(const QString &text)
{
    const QRegularExpressionMatch match = objectContentPattern().match(text);
    return match.hasMatch() ? text.mid(match.capturedEnd() - 1) : QString();
}

bool looksLikeStSource(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 8)
        return false;
    for (const char *word : {"FUNCTION_BLOCK", "END_FUNCTION_BLOCK", "END_FUNCTION", "VAR_INPUT", "VAR_OUTPUT"}) {
        if (trimmed.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return trimmed.contains(QLatin1String("FUNCTION"), Qt::CaseInsensitive)
           && trimmed.contains(QLatin1String("VAR"), Qt::CaseInsensitive);
}

bool salvageScreenArgs(const QString &argumentsText, const QString &path, QJsonObject *out)
{
    QString screenText = contentStringValue(argumentsText);
    if (screenText.trimmed().isEmpty())
        screenText = contentObjectText(argumentsText);
    if (screenText.trimmed().isEmpty())
        return false;
    QJsonObject screen;
    const int brace = screenText.indexOf(QLatin1Char('{'));
    if (brace >= 0) {
        // A plain prefix is built by the strict parser in one pass; the tolerant scanner builds value by value.
        const QString plain = PlainJsonPrefix::closedObject(screenText, brace);
        if (plain.isEmpty() || !parseJsonObject(plain, &screen))
            TolerantJsonScanner(screenText, brace).parseObject(&screen, true);
    }
    if (!isScreenObject(screen))
        return false;
    *out = QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("content"), screen}};
    return true;
}

bool salvageTruncatedToolArgs(const QString &argumentsText, QJsonObject *out)
{
    if (!out)
        return false;
    *out = QJsonObject();
    const QString text = argumentsText.trimmed();
    QJsonObject parsed;
    if (!PlainJsonPrefix::endsCut(text) && parseJsonObject(text, &parsed))
        return false;
    if (text.size() < 16 || !text.startsWith(QLatin1Char('{')))
        return false;
    const QRegularExpressionMatch pathMatch = pathMemberPattern().match(text);
    if (!pathMatch.hasMatch())
        return false;
    const QString path = pathMatch.captured(1).trimmed();
    if (path.isEmpty())
        return false;
    if (isHmiDocumentPath(path))
        return salvageScreenArgs(text, path, out);
    if (!isPouPath(path))
        return false;
    const QRegularExpressionMatch contentMatch = textContentPattern().match(text);
    if (!contentMatch.hasMatch())
        return false;
    const QString content = stringValueUpToCut(text, contentMatch.capturedEnd());
    if (!looksLikeStSource(content))
        return false;
    QJsonObject salvaged{{QStringLiteral("path"), path}, {QStringLiteral("content"), content}};
    const QRegularExpressionMatch commentMatch = commentPattern().match(text);
    const QString comment = commentMatch.hasMatch() ? unescapeJsonString(commentMatch.captured(1)).trimmed() : QString();
    if (!comment.isEmpty())
        salvaged.insert(QStringLiteral("comment"), comment);
    *out = salvaged;
    return true;
}

bool hasLandedTruncatedWrite(const QJsonArray &records, const QString &path)
{
    const QString wanted = path.trimmed();
    if (wanted.isEmpty())
        return false;
    bool landed = false;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(QStringLiteral("name")).toString().trimmed();
        QJsonObject arguments;
        const QString recordPath = parseToolArgs(record.value(QStringLiteral("arguments")).toString(), &arguments)
                                       ? arguments.value(QStringLiteral("path")).toString().trimmed()
                                       : QString();
        if (recordPath.isEmpty() || !samePath(recordPath, wanted))
            continue;
        const bool ok = record.value(QStringLiteral("ok")).toBool();
        if (name.compare(QLatin1String("StrReplace"), Qt::CaseInsensitive) == 0) {
            if (ok)
                landed = false;
            continue;
        }
        const bool fullWrite = name.compare(QLatin1String("Write"), Qt::CaseInsensitive) == 0
                               || name.compare(QLatin1String("Create"), Qt::CaseInsensitive) == 0;
        const bool upsert = name.compare(QLatin1String("Upsert"), Qt::CaseInsensitive) == 0;
        QJsonObject result;
        if ((!fullWrite && !upsert) || !ok
            || !parseJsonObject(record.value(QStringLiteral("result")).toString().trimmed(), &result))
            continue;
        if (result.value(QStringLiteral("truncated_salvaged")).toBool())
            landed = true;
        else if (fullWrite)
            landed = false;
    }
    return landed;
}

QString truncatedWriteBlockedResult(const QString &path)
{
    const QString hint
        = isHmiDocumentPath(path.trimmed())
              ? QCoreApplication::translate(
                    "AgentV2Util",
                    "A truncated partial Write already landed on \"%1\". Full Write/Create is blocked to avoid another "
                    "truncation loop. Use Upsert for remaining widgets (one or a batch). Reuse ids already on the page "
                    "(same id updates; a new id appends). Then ReadLints.")
              : QCoreApplication::translate(
                    "AgentV2Util",
                    "A truncated partial Write already landed on \"%1\". Full Write/Create is blocked to avoid another "
                    "truncation loop. Use StrReplace to continue from the truncation point (small chunks), then "
                    "ReadLints.");
    return toolErrorJson(QStringLiteral("full_write_after_truncated_salvage_forbidden"),
                         QCoreApplication::translate("AgentV2Util",
                                                     "Full Write/Create blocked after truncated partial write."),
                         hint.arg(shownPath(path)));
}

QString annotateSalvagedWrite(const QString &resultText, const QString &path)
{
    QJsonObject result;
    if (!parseJsonObject(resultText.trimmed(), &result) || !result.value(QStringLiteral("ok")).toBool())
        return resultText;
    result.insert(QStringLiteral("partial"), true);
    result.insert(QStringLiteral("truncated_salvaged"), true);
    const bool screen = isHmiDocumentPath(path.trimmed());
    const QString message
        = (screen ? QCoreApplication::translate(
                        "AgentV2Util",
                        "Partial screen write from truncated LLM tool arguments. Closed widgets were kept. Do NOT Write "
                        "the full page again on \"%1\". Continue ONLY with Upsert in small batches (≤12–15 widgets; "
                        "layout first, then bindings/skins). Reuse ids already on the page (same id updates; a new id "
                        "appends). Then ReadLints.")
                  : QCoreApplication::translate(
                        "AgentV2Util",
                        "Partial write from truncated LLM tool arguments (syntax may be incomplete — OK). Do NOT "
                        "Write/Create the full file again on \"%1\" (will hit the same truncation). Continue ONLY with "
                        "StrReplace to append/fix the remaining ST, then ReadLints."))
              .arg(shownPath(path));
    const QJsonArray allowed = screen ? QJsonArray{QStringLiteral("Upsert"), QStringLiteral("ReadLints")}
                                      : QJsonArray{QStringLiteral("StrReplace"), QStringLiteral("ReadLints"),
                                                   QStringLiteral("LookupBlockPins")};
    result.insert(QStringLiteral("hint"), message);
    result.insert(QStringLiteral("mutate"), QJsonObject{{QStringLiteral("required"), true},
                                                         {QStringLiteral("message"), message},
                                                         {QStringLiteral("allowed_tools"), allowed}});
    return compactJson(result);
}

} // namespace AgentV2Util
