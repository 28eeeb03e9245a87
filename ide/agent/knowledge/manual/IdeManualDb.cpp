/*
 * Finds the manual database among the documentation folders, opens it through one shared read-only
 * connection and sorts its tables into chunk, device and embedding tables by their columns alone.
 * Rows become ManualHit values, with device rows fitted into the same fields. Two static caches
 * hold what a search reads again and again: the chunk tables with their folded text, and the
 * embedding vectors. Neither cache takes a lock, so all calls must stay on one thread. A table
 * that cannot be read is logged and adds no rows, and the others are still used.
 */
#include "IdeManual.h"

#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/knowledge/SqliteConnection.h>
#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <app/Global.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cstring>

namespace IdeManual {

namespace {

Q_LOGGING_CATEGORY(lcManual, "quorvantis.agent.manual")

// Made once and kept to the process's end, as the GUI thread that uses it.
SqliteConnection &readOnlyConnection()
{
    // Held by a pointer that is never deleted, so no destructor runs at exit, when Qt's SQL
    // drivers may already be gone.
    static SqliteConnection *connection = new SqliteConnection(QStringLiteral("ide_manual_readonly"), {true, {}});
    return *connection;
}
// Equal to 384 floats of four bytes; loadVectorTable skips a shorter blob.
constexpr int kMinVectorBytes = 1536;

// Keyed by path alone: once loaded is set, the entries stay until another path is asked for.
struct VectorCache
{
    QList<ManualVectorEntry> entries;
    QString path;
    bool loaded = false;
    bool hasEmbeddingTable = false;
};

// The chunk tables of one database file; a changed file is read again.
struct ChunkCache
{
    QList<ManualChunkTable> tables;
    QString path;
    QDateTime modified;
    // No file has this size, so a fresh cache never matches, not even for an empty path with no
    // modification time.
    qint64 size = -1;
};

ChunkCache &chunkCache()
{
    static ChunkCache chunks;
    return chunks;
}

ManualChunk keptChunk(const ManualHit &hit)
{
    ManualChunk chunk;
    chunk.hit = hit;
    // The lengths are taken before folding but mark ranges in the folded text, so caseFolded must
    // keep the number of UTF-16 units. With title "Pump" and keywords "[]", the keywords start at
    // 5 and the text at 8.
    chunk.folded = caseFolded(hit.title + QLatin1Char('\n') + hit.keywords + QLatin1Char('\n') + hit.text);
    chunk.foldedId = caseFolded(hit.chunk_id);
    chunk.titleLength = hit.title.size();
    chunk.keywordsLength = hit.keywords.size();
    return chunk;
}

VectorCache &cache()
{
    static VectorCache vectors;
    return vectors;
}

QSqlDatabase connection()
{
    return manualConnection();
}

bool languageIsChinese()
{
    // A missing or non-numeric setting converts to 0 and so means English.
    return Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt() != 0;
}

QStringList documentationFolderCandidates()
{
    const QString app = EipEdsIndexService::applicationFolder();
    QStringList folders;
    // Language is the outer loop, so a file in the preferred language wins from any of the three
    // places before the other language is tried.
    for (const QString &language : localeFolders()) {
        for (const char *relative : {"documentation/%1", "../documentation/%1", "../CORVID/documentation/%1"})
            folders << app + QLatin1Char('/') + QString::fromLatin1(relative).arg(language);
    }
    return folders;
}

// Appends the usable rows of one embedding table to the cache. The prefix brings device ids into
// the form of deviceChunkId: "AP#1" is kept as "device.AP#1".
void loadVectorTable(const QString &table, const QString &idColumn, const QString &prefix)
{
    QSqlQuery rows(connection());
    if (!rows.exec(QStringLiteral("SELECT %1, embedding FROM %2").arg(quotedName(idColumn), quotedName(table)))) {
        noteFailure(table, rows);
        return;
    }
    while (rows.next()) {
        const QString id = rows.value(0).toString().trimmed();
        const QByteArray blob = rows.value(1).toByteArray();
        if (id.isEmpty() || blob.size() < kMinVectorBytes)
            continue;
        // The division drops a trailing partial float, so 1538 bytes give 384 values and 1536
        // copied bytes. Copying also avoids reading floats from a blob that may not be aligned for
        // them.
        std::vector<float> values(size_t(blob.size()) / sizeof(float));
        std::memcpy(values.data(), blob.constData(), values.size() * sizeof(float));
        cache().entries.append({prefix + id, std::move(values)});
    }
}

} // namespace

QSqlDatabase manualConnection()
{
    return readOnlyConnection().database();
}

QString chunkSelect(const QString &table)
{
    // hitFromRow reads these columns by position, from chunk_id at 0 to image_refs at 10. A change
    // to the order or number here must be made there too.
    return QStringLiteral(
               "SELECT chunk_id, doc_id, locale, title, heading, anchor, text, citation, keywords, html_path, "
               "image_refs FROM %1 ")
        .arg(quotedName(table));
}

QString deviceSelect(const QString &table)
{
    return QStringLiteral("SELECT catalog, fold, type, version, description, reserved FROM %1 ").arg(quotedName(table));
}

QString languageFolder()
{
    return languageIsChinese() ? QStringLiteral("CN") : QStringLiteral("EN");
}

QStringList localeFolders()
{
    return languageIsChinese() ? QStringList{"CN", "EN"} : QStringList{"EN", "CN"};
}

QString defaultLocale()
{
    return languageIsChinese() ? QStringLiteral("zh-CN") : QStringLiteral("en-US");
}

QStringList documentationCandidates(const QString &fileName)
{
    QStringList paths;
    for (const QString &folder : documentationFolderCandidates())
        paths << folder + QLatin1Char('/') + fileName;
    return paths;
}

QString databasePath()
{
    // The first existing file wins in candidate order; an empty result means that no manual is
    // installed.
    for (const QString &candidate : documentationCandidates(QStringLiteral("ide_manual.db"))) {
        const QFileInfo file(candidate);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QString();
}

QStringList documentationFolders()
{
    QStringList folders;
    for (const QString &candidate : documentationFolderCandidates()) {
        const QFileInfo folder(candidate);
        if (folder.isDir() && !folders.contains(folder.absoluteFilePath()))
            folders << folder.absoluteFilePath();
    }
    return folders;
}

bool openReadOnly(const QString &path)
{
    return readOnlyConnection().open(path);
}

QStringList listTables()
{
    QSqlQuery query(connection());
    QStringList tables;
    // Sorting by name keeps the table order, and with it the order of the cached rows, the same
    // from run to run.
    if (!query.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        return tables;
    while (query.next()) {
        const QString name = query.value(0).toString().trimmed();
        if (!name.isEmpty())
            tables << name;
    }
    return tables;
}

QString quotedName(const QString &table)
{
    // Names cannot be bound as statement parameters, so they are quoted: a"b becomes "a""b".
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void noteFailure(const QString &table, const QSqlQuery &query)
{
    if (!readOnlyConnection().firstFailureOf(table))
        return;
    qCWarning(lcManual).noquote() << "manual table" << table << "of" << connection().databaseName()
                                  << "cannot be read:" << query.lastError().text();
}

QSet<QString> tableColumns(const QString &table)
{
    QSqlQuery query(connection());
    QSet<QString> columns;
    // Field 1 of each row is the column name. It is lowered because the table tests look for
    // lower-case names, and a failed query gives an empty set, which none of those tests accepts.
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quotedName(table)))) {
        noteFailure(table, query);
        return columns;
    }
    while (query.next()) {
        const QString name = query.value(1).toString().trimmed().toLower();
        if (!name.isEmpty())
            columns.insert(name);
    }
    return columns;
}

bool isChunkTable(const QSet<QString> &columns)
{
    // Excluding embedding keeps a table that stores vectors beside their text from being listed as
    // chunks too.
    return columns.contains(QStringLiteral("chunk_id")) && columns.contains(QStringLiteral("text")) &&
           !columns.contains(QStringLiteral("embedding"));
}

bool isDeviceTable(const QSet<QString> &columns)
{
    return columns.contains(QStringLiteral("catalog")) && columns.contains(QStringLiteral("type")) &&
           columns.contains(QStringLiteral("version")) && !columns.contains(QStringLiteral("embedding"));
}

bool isEmbeddingTable(const QSet<QString> &columns)
{
    return columns.contains(QStringLiteral("embedding")) &&
           (columns.contains(QStringLiteral("chunk_id")) || columns.contains(QStringLiteral("device_id")));
}

QStringList chunkTables()
{
    QStringList tables;
    for (const QString &table : listTables()) {
        if (isChunkTable(tableColumns(table)))
            tables << table;
    }
    return tables;
}

QStringList deviceTables()
{
    QStringList tables;
    for (const QString &table : listTables()) {
        if (isDeviceTable(tableColumns(table)))
            tables << table;
    }
    return tables;
}

ManualHit hitFromRow(const QSqlQuery &query)
{
    // The columns in the order of chunkSelect; read by place, as a search reads every row.
    ManualHit hit;
    hit.chunk_id = query.value(0).toString();
    hit.doc_id = query.value(1).toString();
    hit.locale = query.value(2).toString();
    hit.title = query.value(3).toString();
    hit.heading = query.value(4).toString();
    hit.anchor = query.value(5).toString();
    hit.text = query.value(6).toString();
    hit.citation = query.value(7).toString();
    hit.keywords = query.value(8).toString();
    hit.html_path = query.value(9).toString();
    hit.image_refs = query.value(10).toString();
    return hit;
}

QString deviceChunkId(const QString &catalog, const QString &version)
{
    // Both parts are trimmed, so " AP-100 " and "1.0" give "device.AP-100#1.0". An empty version
    // still leaves the '#'.
    return QStringLiteral("device.%1#%2").arg(catalog.trimmed(), version.trimmed());
}

ManualHit deviceHit(const QString &source, const QString &catalog, const QString &fold, const QString &type,
                    const QString &version, const QString &description, const QString &reserved)
{
    // Device values borrow the chunk fields: title holds the catalog, heading the type, anchor the
    // version and html_path the fold. findDevicelistEntry relies on title and anchor.
    ManualHit hit;
    hit.chunk_id = deviceChunkId(catalog, version);
    hit.doc_id = source;
    hit.title = catalog;
    hit.heading = type;
    hit.anchor = version;
    // One arg call fills all six places in a single pass, so a "%2" inside a description stays as
    // it is.
    hit.text = QStringLiteral("catalog: %1\nfold: %2\ntype: %3\nversion: %4\ndescription: %5\nreserved: %6")
                   .arg(catalog, fold, type, version, description, reserved);
    hit.citation = QStringLiteral("%1:%2#%3").arg(source, catalog.trimmed(), version.trimmed());
    QJsonArray keywords;
    for (const QString &word : {catalog, type, version}) {
        if (!word.isEmpty())
            keywords.append(word);
    }
    hit.keywords = QString::fromUtf8(QJsonDocument(keywords).toJson(QJsonDocument::Compact));
    hit.html_path = fold;
    return hit;
}

// Tells whether the database at path has usable vectors, loading them on the first call for that
// path.
bool ensureVectors(const QString &path)
{
    VectorCache &vectors = cache();
    if (vectors.loaded && vectors.path == path)
        return vectors.hasEmbeddingTable && !vectors.entries.isEmpty();
    vectors = VectorCache();
    vectors.path = path;
    // Set before the open, so a failed open is remembered as well and is not tried again for the
    // same path.
    vectors.loaded = true;
    if (!openReadOnly(path))
        return false;
    for (const QString &table : listTables()) {
        const QSet<QString> columns = tableColumns(table);
        if (!isEmbeddingTable(columns))
            continue;
        vectors.hasEmbeddingTable = true;
        // A table with both id columns is read by chunk_id only.
        if (columns.contains(QStringLiteral("chunk_id")))
            loadVectorTable(table, QStringLiteral("chunk_id"), QString());
        else
            loadVectorTable(table, QStringLiteral("device_id"), QStringLiteral("device."));
    }
    return !vectors.entries.isEmpty();
}

// The result refers to the static cache. A later call for another path or a changed file empties
// and refills it, so don't keep references or iterators into it across calls.
const QList<ManualChunkTable> &cachedChunkTables(const QString &path)
{
    ChunkCache &chunks = chunkCache();
    const QFileInfo file(path);
    if (chunks.path == path && chunks.modified == file.lastModified() && chunks.size == file.size())
        return chunks.tables;
    // Path, time and size are noted only after a successful open, so a failed one returns an empty
    // list and the next call tries again.
    chunks = ChunkCache();
    if (!openReadOnly(path))
        return chunks.tables;
    chunks.path = path;
    chunks.modified = file.lastModified();
    chunks.size = file.size();
    for (const QString &table : chunkTables()) {
        // A table that cannot be read stays in the list, empty, as it counts as a chunk table still.
        ManualChunkTable kept{table, {}};
        QSqlQuery rows(connection());
        // Rows are read once from front to back, so the driver need not keep those already passed.
        rows.setForwardOnly(true);
        if (!rows.exec(chunkSelect(table)))
            noteFailure(table, rows);
        // After a failed statement the query is inactive, which skips the loop and leaves the
        // table empty.
        while (rows.isActive() && rows.next())
            kept.rows << keptChunk(hitFromRow(rows));
        chunks.tables << kept;
    }
    return chunks.tables;
}

const QList<ManualVectorEntry> &cachedVectors()
{
    // Holds what the last ensureVectors call loaded, so call that first; before it the list is
    // empty.
    return cache().entries;
}

bool vectorSearchAvailable()
{
    const QString path = databasePath();
    // The cheap checks come first, so vectors are not loaded while the engine is unable to embed a
    // query.
    if (path.isEmpty() || !AttachDocIndexUtil::embeddingEngine().isReady())
        return false;
    return ensureVectors(path);
}

} // namespace IdeManual
