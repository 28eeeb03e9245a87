#pragma once

#include <tavrel/TavrelExport.h>
#include <tavrel/catalog/HmiCatalog.h>

#include <QJsonObject>
#include <QStringList>

// Read-only questions about what the HMI designer offers, answered as JSON for
// the AI assistant: component types, industry looks, control skins and the
// script API. Each kind has an index mode (no ids) and a spec mode (ids).
namespace Hmi {
// Resource paths of the built-in industry looks and control skins.
TAVREL_EXPORT const char *kBuiltinIndustryLooksEn();
TAVREL_EXPORT const char *kBuiltinIndustryLooksZh();
TAVREL_EXPORT const char *kBuiltinControlSkinCatalogEn();
TAVREL_EXPORT const char *kBuiltinControlSkinCatalogZh();
TAVREL_EXPORT const char *kBuiltinControlSkinDir();
} // namespace Hmi

namespace HmiCatalogDiscovery {

TAVREL_EXPORT QJsonObject run(const HmiCatalog &catalog, const QString &kind, const QStringList &types,
                              const QStringList &keywords, const QJsonObject &options);

// The element properties every component accepts besides its own defaults.
TAVREL_EXPORT QStringList commonPropNames();

// A built-in skin's PNG and the path it takes in a project ("resources/skins/<id>.png").
// The id is trimmed; one holding "/", "\\" or ".." names no skin and gives empty results.
TAVREL_EXPORT QByteArray builtinControlSkinBytes(const QString &id);
TAVREL_EXPORT QString builtinControlSkinProjectRel(const QString &id);

} // namespace HmiCatalogDiscovery
