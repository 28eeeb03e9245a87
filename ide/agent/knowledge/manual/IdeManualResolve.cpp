/*
 * Resolves a chunk id, a device key or a citation to a single manual hit, asking the manual
 * database first and the device list when the tables have no match. A hit with an empty chunk_id
 * means nothing was found, and that field is what the functions test before they go on.
 * readByChunkId and readByCitation open the database; chunkByKey and lookupDevice query
 * manualConnection() without opening it, so they run after a successful openReadOnly.
 */
#include "IdeManual.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace IdeManual {

namespace {

QString withoutPrefix(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive) ? text.mid(prefix.size()) : text;
}

// Catalog and version split at the last '#'.
std::pair<QString, QString> catalogAndVersion(const QString &rest)
{
    // "QV_110#1.0" gives the catalog QV_110 and the version 1.0. Without a '#', or with nothing
    // after it, the version is empty, which deviceInTable takes as any version.
    const int hash = rest.lastIndexOf(QLatin1Char('#'));
    if (hash < 0)
        return {rest.trimmed(), QString()};
    return {rest.left(hash).trimmed(), rest.mid(hash + 1).trimmed()};
}

ManualHit deviceOfRow(const QString &table, const QSqlQuery &row)
{
    return deviceHit(table, row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                     row.value(3).toString(), row.value(4).toString(), row.value(5).toString());
}

ManualHit deviceInTable(const QString &table, const QString &catalog, const QString &version)
{
    QSqlQuery exact(manualConnection());
    exact.prepare(deviceSelect(table) + QStringLiteral(" WHERE catalog = :catalog") +
                  (version.isEmpty() ? QString() : QStringLiteral(" AND version = :version")) +
                  QStringLiteral(" LIMIT 1"));
    exact.bindValue(QStringLiteral(":catalog"), catalog);
    if (!version.isEmpty())
        exact.bindValue(QStringLiteral(":version"), version);
    if (!exact.exec()) {
        noteFailure(table, exact);
        return {};
    }
    if (exact.next())
        return deviceOfRow(table, exact);
    // The exact comparison found no row, so the whole table is read and compared through
    // sameNormalised, which lets qv-110 find QV_110. The first row that fits wins.
    QSqlQuery all(manualConnection());
    if (!all.exec(deviceSelect(table)))
        return {};
    while (all.next()) {
        if (sameNormalised(all.value(0).toString(), catalog) &&
            (version.isEmpty() || sameNormalised(all.value(3).toString(), version)))
            return deviceOfRow(table, all);
    }
    return {};
}

} // namespace

ManualHit lookupDevice(const QString &key)
{
    // "device." has to go first, because the table names are looked for at the start of what
    // remains.
    QString rest = withoutPrefix(key.trimmed(), QStringLiteral("device."));
    const QStringList tables = deviceTables();
    for (const QString &table : tables)
        rest = withoutPrefix(rest, table + QLatin1Char(':'));
    rest = withoutPrefix(rest, QStringLiteral("Devicelist:"));
    const auto [catalog, version] = catalogAndVersion(rest);
    if (catalog.isEmpty())
        return {};
    for (const QString &table : tables) {
        const ManualHit hit = deviceInTable(table, catalog, version);
        if (!hit.chunk_id.isEmpty())
            return hit;
    }
    return findDevicelistEntry(catalog, version);
}

ManualHit chunkByKey(const QString &key)
{
    if (key.startsWith(QLatin1String("device."), Qt::CaseInsensitive) ||
        key.contains(QLatin1String("devices_list:"), Qt::CaseInsensitive))
        return lookupDevice(key);
    for (const QString &table : chunkTables()) {
        QSqlQuery row(manualConnection());
        row.prepare(chunkSelect(table) + QStringLiteral(" WHERE chunk_id = :id LIMIT 1"));
        row.bindValue(QStringLiteral(":id"), key);
        if (!row.exec()) {
            noteFailure(table, row);
            continue;
        }
        if (row.next())
            return hitFromRow(row);
    }
    // A key with a dot counts as a chunk id and ends here, while a bare name such as QV_110 is
    // tried as a catalog.
    return key.contains(QLatin1Char('.')) ? ManualHit() : lookupDevice(key);
}

ManualHit readByChunkId(const QString &chunkId)
{
    const QString id = chunkId.trimmed();
    if (id.isEmpty())
        return {};
    if (openReadOnly(databasePath())) {
        const ManualHit hit = chunkByKey(id);
        if (!hit.chunk_id.isEmpty())
            return hit;
    }
    // Reached when the database can't be opened as well as when it has no match, so device keys
    // still resolve through the list.
    const auto [catalog, version] =
        catalogAndVersion(withoutPrefix(withoutPrefix(id, QStringLiteral("device.")), QStringLiteral("Devicelist:")));
    return findDevicelistEntry(catalog, version);
}

ManualHit readByCitation(const QString &citation)
{
    const QString key = citation.trimmed();
    if (key.isEmpty() || !openReadOnly(databasePath()))
        return {};
    // A miss here isn't final: "man#1" looks like a device key but may be the citation of a chunk,
    // so the chunk tables are asked next.
    if (key.startsWith(QLatin1String("device."), Qt::CaseInsensitive) || key.contains(QLatin1Char(':')) ||
        key.contains(QLatin1Char('#'))) {
        const ManualHit device = lookupDevice(key);
        if (!device.chunk_id.isEmpty())
            return device;
    }
    ManualHit best;
    bool found = false;
    for (const QString &table : chunkTables()) {
        QSqlQuery row(manualConnection());
        row.prepare(chunkSelect(table) +
                    QStringLiteral(" WHERE citation = :key OR html_path = :key OR chunk_id = :key ORDER BY "
                                   "length(text) DESC LIMIT 1"));
        row.bindValue(QStringLiteral(":key"), key);
        if (!row.exec()) {
            noteFailure(table, row);
            continue;
        }
        if (!row.next())
            continue;
        const ManualHit hit = hitFromRow(row);
        // Each query returns the longest text of its table, and this keeps the longest among the
        // tables. On equal length the earlier table stays.
        if (!found || hit.text.size() > best.text.size())
            best = hit;
        found = true;
    }
    return found ? best : lookupDevice(key);
}

} // namespace IdeManual
