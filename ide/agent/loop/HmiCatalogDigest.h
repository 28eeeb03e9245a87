#pragma once

#include <QJsonObject>
#include <QString>

// ListHmiCatalog results reduced to what later rounds repeat to the model:
// a fixed selection of keys, a capped number of matches, long texts cut.
namespace HmiCatalogDigest {

QJsonObject digestResult(const QJsonObject &result);
// One driver or address-schema match of a result of that kind.
QJsonObject digestEntry(const QJsonObject &match, const QString &kind);
// The look the model picked: a "look" query in "spec" mode whose first match has styles; empty otherwise.
QJsonObject lookSpecOf(const QJsonObject &digest);

} // namespace HmiCatalogDigest
