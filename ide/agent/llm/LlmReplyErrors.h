#pragma once

#include <QJsonObject>
#include <QString>

// The error reply object that ends a failed request: "output_data" empty,
// "other" with "isuser", "time", "duration", "error" and "error_class" (the
// text itself when the class is empty).
QJsonObject makeErrorReply(const QString &errorText, int duration, const QString &errorClass);

struct LlmHttpError
{
    QString errorClass;  // "quota_exhausted" or "http_error"
    QString text;
};

// The class and text of an HTTP status of 400 or above with its error body.
LlmHttpError mapHttpError(int status, const QJsonObject &body);
// The class and text of an error event inside a reply stream of status 200.
LlmHttpError mapStreamErrorEvent(const QJsonObject &event);
bool isQuotaError(int status, const QString &message, const QString &code);
