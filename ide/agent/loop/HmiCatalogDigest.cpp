/*
 * Shrinks catalogue query results by copying listed keys, capping arrays and cutting long texts.
 * digestResult picks the key set and the match limit by kind, then reduces each match with
 * digestEntry for drivers and address schemas or digestStyleMatch for the rest. lookSpecOf works
 * on such a digest, not on the raw result, so its styles are already reduced. The functions build
 * new objects and keep no state.
 */
#include "HmiCatalogDigest.h"

#include <QJsonArray>

namespace HmiCatalogDigest {

namespace {

constexpr int DriverMatches = 40;
constexpr int AddressSchemaMatches = 4;
constexpr int SchemaDevices = 48;
constexpr int LookMatches = 32;
constexpr int SkinMatches = 20;
constexpr int OtherMatches = 12;
constexpr int StylesPerMatch = 4;

// An absent key is left out rather than written as null, so the digest shows the same gaps as its
// source.
void copyKeys(QJsonObject &out, const QJsonObject &in, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString name = QLatin1String(key);
        if (in.contains(name))
            out.insert(name, in.value(name));
    }
}

// The text cut to its first limit characters and "…" when it is longer.
void copyCut(QJsonObject &out, const QJsonObject &in, const char *key, int limit)
{
    const QString name = QLatin1String(key);
    if (!in.contains(name))
        return;
    // A value that is not a string reads as empty here, so the key stays with an empty text.
    const QString text = in.value(name).toString();
    // The ellipsis comes on top of the limit: with 160, a text of 161 characters becomes 160 plus
    // one, while one of exactly 160 is copied whole.
    out.insert(name, text.size() > limit ? text.left(limit) + QChar(0x2026) : text);
}

// The first limit elements reduced to the keys; elements that keep none are dropped.
QJsonArray reducedElements(const QJsonArray &elements, int limit, std::initializer_list<const char *> keys, bool keepText)
{
    QJsonArray out;
    // The limit counts source positions, not kept elements. If two of the first four reduce to
    // nothing, two remain and the fifth is not tried.
    for (int i = 0; i < qMin(limit, elements.size()); ++i) {
        // Without keepText a plain string would turn into an empty object and be dropped.
        if (keepText && elements.at(i).isString()) {
            out.append(elements.at(i));
            continue;
        }
        QJsonObject reduced;
        copyKeys(reduced, elements.at(i).toObject(), keys);
        if (!reduced.isEmpty())
            out.append(reduced);
    }
    return out;
}

// Used for each kind other than driver and addressSchema, looks and skins included.
QJsonObject digestStyleMatch(const QJsonObject &match)
{
    QJsonObject out;
    copyKeys(out, match, {"id", "industry", "labelZh", "styleFamily", "type", "prefer_hit", "role", "styleCount"});
    if (match.value(QStringLiteral("styles")).isArray())
        out.insert(QStringLiteral("styles"),
                   reducedElements(match.value(QStringLiteral("styles")).toArray(), StylesPerMatch,
                                   {"name", "whenToUse", "mood", "layout", "forbid", "themeHint", "skinStyleFamily",
                                    "themeTokens", "colors", "type", "controls"},
                                   true));
    copyCut(out, match, "summary", 160);
    // Copied whole, unlike the two texts around it, which are cut.
    copyKeys(out, match, {"driverMaps"});
    copyCut(out, match, "driversHint", 280);
    return out;
}

} // namespace

QJsonObject digestEntry(const QJsonObject &match, const QString &kind)
{
    QJsonObject out;
    copyKeys(out, match,
             {"id", "defaultLink", "hasAddressSchema", "builtin", "family", "addressJoiner", "connection_skel", "tag_skel",
              "links", "syntax"});
    // Devices are kept only when the query asked for address schemas; for a driver match they are
    // dropped, and hasAddressSchema still tells that a schema exists.
    if (kind == QLatin1String("addressSchema") && match.contains(QStringLiteral("devices")))
        out.insert(QStringLiteral("devices"),
                   reducedElements(match.value(QStringLiteral("devices")).toArray(), SchemaDevices,
                                   {"prefix", "kind", "radix", "bitAddressing", "bitWidth", "min", "max"}, false));
    copyCut(out, match, "hint", 240);
    return out;
}

QJsonObject digestResult(const QJsonObject &result)
{
    const QString kind = result.value(QStringLiteral("kind")).toString();
    const bool catalogueKind = kind == QLatin1String("driver") || kind == QLatin1String("addressSchema");
    QJsonObject out;
    // The hint is copied here for these kinds and at the end for the others, so both branches
    // deliver it.
    if (catalogueKind)
        copyKeys(out, result, {"mode", "ok", "hmi_root", "hint"});
    else
        copyKeys(out, result,
                 {"mode", "ok", "import_ok", "import_error", "projectRel", "hmi_root", "locale", "keyword_miss",
                  "searched_keywords", "role", "fallback", "prefer_hit", "prefer_family", "total_hits", "match_cap"});
    // Written even when the source has no kind, then as an empty text. lookSpecOf depends on this
    // field.
    out.insert(QStringLiteral("kind"), kind);
    int limit = OtherMatches;
    if (kind == QLatin1String("driver"))
        limit = DriverMatches;
    else if (kind == QLatin1String("addressSchema"))
        limit = AddressSchemaMatches;
    else if (kind == QLatin1String("look"))
        limit = LookMatches;
    else if (kind == QLatin1String("skin"))
        limit = SkinMatches;
    const QJsonArray matches = result.value(QStringLiteral("matches")).toArray();
    QJsonArray kept;
    // As in reducedElements, the limit applies before empty digests are dropped, so fewer matches
    // than the limit can remain.
    for (int i = 0; i < qMin(limit, matches.size()); ++i) {
        const QJsonObject match = matches.at(i).toObject();
        const QJsonObject digest = catalogueKind ? digestEntry(match, kind) : digestStyleMatch(match);
        if (!digest.isEmpty())
            kept.append(digest);
    }
    // A missing "matches" key stands for none kept; lookSpecOf reads it as an empty array.
    if (!kept.isEmpty())
        out.insert(QStringLiteral("matches"), kept);
    if (!catalogueKind)
        copyKeys(out, result, {"hint"});
    return out;
}

// Expects the output of digestResult. Only the first match is used, so a look in a later match is
// not considered.
QJsonObject lookSpecOf(const QJsonObject &digest)
{
    const QJsonArray matches = digest.value(QStringLiteral("matches")).toArray();
    if (digest.value(QStringLiteral("kind")).toString() != QLatin1String("look")
        || digest.value(QStringLiteral("mode")).toString() != QLatin1String("spec") || matches.isEmpty())
        return QJsonObject();
    const QJsonObject first = matches.first().toObject();
    const QJsonArray styles = first.value(QStringLiteral("styles")).toArray();
    if (styles.isEmpty())
        return QJsonObject();
    QJsonObject spec{{QStringLiteral("kind"), QStringLiteral("look")}, {QStringLiteral("mode"), QStringLiteral("spec")}};
    copyKeys(spec, digest, {"locale", "hmi_root"});
    // If the match has no id, the value is undefined and QJsonObject adds no key for it.
    spec.insert(QStringLiteral("id"), first.value(QStringLiteral("id")));
    copyKeys(spec, first, {"industry"});
    spec.insert(QStringLiteral("styles"), styles);
    return spec;
}

} // namespace HmiCatalogDigest
