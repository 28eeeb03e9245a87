#pragma once

#include <QByteArray>
#include <QVariant>

namespace Hmi {

// Compact JSON text of a variant, written straight from the variant tree
// without building a QJsonDocument first: members sorted, numbers, strings
// and escapes as QJsonDocument writes them. Types it does not know go
// through QJsonValue::fromVariant.
void appendJsonText(QByteArray &out, const QVariant &value);
void appendJsonString(QByteArray &out, const QString &text);
void appendJsonNumber(QByteArray &out, double number);

} // namespace Hmi
