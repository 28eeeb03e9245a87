#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// The block catalogue cache of a plan step or a turn: block name -> {kind,
// call_template, path, pins}, with its key list in use order (most recent
// last), at most ten entries. Pure functions over the two.
namespace CatalogCache {

constexpr int MaxEntries = 10;

struct Cache
{
    QJsonObject entries;
    QStringList keys;
};

// Drops "not_found" answers, realigns the key list with the object and evicts
// beyond ten: first the oldest entry without a path, else the oldest.
void trim(Cache &cache);
// A ListCatalog or LookupBlockPins result, single or "batch"; true when an entry changed.
bool mergeResult(Cache &cache, const QJsonObject &result);
bool mergeEntry(Cache &cache, const QJsonObject &match);
// Pins with a name, as {name, dir, type} with the empty ones left out.
QJsonArray digestBlockPins(const QJsonArray &pins);
// "(a := , q => )"; empty without named pins.
QString callTemplateFromPins(const QJsonArray &pins);
bool pinsKnown(const Cache &cache, const QString &symbol);
// The trimmed key names an entry with pins, or some entry's path is that key.
bool hasEntry(const Cache &cache, const QString &key);
// "keyword", then the "keywords" array, else "name"; trimmed, each once ignoring case.
QStringList listCatalogKeywords(const QJsonObject &arguments);
// Some key equals, contains or is contained in the keyword, ignoring case.
bool keywordCovered(const Cache &cache, const QString &keyword);

} // namespace CatalogCache
