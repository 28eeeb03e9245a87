/*
 * Turns failed requests into an error class and a text to show, and packs such a pair into the
 * reply object that LlmResponse::fromReply reads. mapHttpError and mapStreamErrorEvent both pull
 * message and code from the JSON body, test for an exhausted quota first and fall back to the
 * general "http_error".
 */
#include "LlmReplyErrors.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

// Tries the error object's message, then its textual code, then an error that is itself a string,
// and last the top-level message. {"error":{"code":"rate_limited"}} thus gives "rate_limited";
// empty means that nothing usable was found.
QString errorMessageOf(const QJsonObject &body)
{
    const QJsonValue error = body.value(QStringLiteral("error"));
    if (error.isObject()) {
        const QString message = error.toObject().value(QStringLiteral("message")).toString().trimmed();
        if (!message.isEmpty())
            return message;
        const QJsonValue code = error.toObject().value(QStringLiteral("code"));
        if (code.isString() && !code.toString().trimmed().isEmpty())
            return code.toString().trimmed();
    } else if (error.isString() && !error.toString().trimmed().isEmpty()) {
        return error.toString().trimmed();
    }
    return body.value(QStringLiteral("message")).toString().trimmed();
}

QString errorCodeOf(const QJsonObject &body)
{
    const QJsonValue error = body.value(QStringLiteral("error"));
    if (!error.isObject())
        return QString();
    const QJsonValue code = error.toObject().value(QStringLiteral("code"));
    if (code.isString())
        return code.toString().trimmed().toLower();
    // Going through qint64 keeps all digits: 1234567 as a double would print as 1.23457e+06.
    if (code.isDouble())
        return QString::number(qint64(code.toDouble()));
    return QString();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("LLMChart", text);
}

} // namespace

QJsonObject makeErrorReply(const QString &errorText, int duration, const QString &errorClass)
{
    const QString cls = errorClass.trimmed();
    return {{QStringLiteral("output_data"), QJsonObject()},
            {QStringLiteral("other"),
             QJsonObject{{QStringLiteral("isuser"), false},
                         {QStringLiteral("time"), QDateTime::currentSecsSinceEpoch()},
                         {QStringLiteral("duration"), duration},
                         {QStringLiteral("error"), errorText},
                         {QStringLiteral("error_class"), cls.isEmpty() ? errorText : cls}}}};
}

// Any one sign is enough: status 402, a word in the code, or a word in the message, whatever the
// status.
bool isQuotaError(int status, const QString &message, const QString &code)
{
    if (status == 402)
        return true;
    const QString c = code.trimmed().toLower();
    if (c.contains(QLatin1String("quota")) || c.contains(QLatin1String("balance")))
        return true;
    const QString m = message.toLower();
    for (const char *word : {"quota", "insufficient", "balance", "pre_consume", "no available"}) {
        if (m.contains(QLatin1String(word)))
            return true;
    }
    // These words are not Latin-1, so they need fromUtf8; having no letter case, they are sought
    // in the message as it came.
    for (const char *word : {"额度", "余额", "配额", "用量已尽", "次数用尽", "用尽"}) {
        if (message.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

namespace {

// The quota class and text, with the server's message when it says more than the text does.
LlmHttpError quotaError(const QString &message)
{
    QString text = tr("Account token quota is exhausted. Please top up or switch API key.");
    // "Insufficient balance" is added on a second line, while "Quota exceeded" would only repeat
    // the text and is left out.
    if (!message.isEmpty() && !message.contains(QLatin1String("quota"), Qt::CaseInsensitive)
        && !message.contains(QString::fromUtf8("额度")) && !message.contains(QString::fromUtf8("余额")))
        text += QLatin1Char('\n') + message;
    return {QStringLiteral("quota_exhausted"), text};
}

} // namespace

LlmHttpError mapHttpError(int status, const QJsonObject &body)
{
    const QString message = errorMessageOf(body);
    if (isQuotaError(status, message, errorCodeOf(body)))
        return quotaError(message);
    if (message.isEmpty())
        return {QStringLiteral("http_error"), tr("HTTP error %1").arg(status)};
    // The message goes in last, so a "%1" inside it is not taken for a placeholder.
    return {QStringLiteral("http_error"), tr("HTTP error %1: %2").arg(status).arg(message)};
}

LlmHttpError mapStreamErrorEvent(const QJsonObject &event)
{
    const QString message = errorMessageOf(event);
    // The stream's HTTP status was 200, so 0 is passed and only the code and message can show a
    // quota error.
    if (isQuotaError(0, message, errorCodeOf(event)))
        return quotaError(message);
    if (message.isEmpty())
        return {QStringLiteral("http_error"), tr("The model service sent an error in the reply stream")};
    return {QStringLiteral("http_error"), tr("The model service sent an error in the reply stream: %1").arg(message)};
}
