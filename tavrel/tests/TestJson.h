#pragma once

#include <PrintQt.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Test shorthands: JSON text in, JSON values out.
inline QJsonValue jsonValue(const char *text)
{
    // Wrapped so that bare values parse too.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return doc.array().at(0);
}

inline QJsonObject jsonObject(const char *text)
{
    return jsonValue(text).toObject();
}

inline QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

inline QString compact(const QJsonArray &a)
{
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// Runs Debian's python3 on a script text with arguments; returns its exit code
// and hands back what it printed.
int runPython(const QString &script, const QStringList &args, QString *output);

// Writes a file whole, creating its folders; false when it cannot be written.
bool writeTestFile(const QString &path, const QByteArray &bytes);
