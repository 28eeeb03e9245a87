#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

class QSqlDatabase;
class QSqlQuery;

// A chunk of the product manual, a device entry, or the answer of a read; an empty chunk_id is "nothing found".
struct ManualHit
{
    QString chunk_id;
    QString doc_id;
    QString locale;
    QString title;
    QString heading;
    QString anchor;
    QString text;
    QString citation;
    QString keywords;
    QString html_path;
    QString image_refs;
    int score = 0;
};

// A chunk row kept in memory, with its title, keywords and text case-folded
// and joined by '\n' (the ranges of the fields noted) and its folded chunk id:
// a term is looked for in them without folding every row on each search.
struct ManualChunk
{
    ManualHit hit;
    QString folded;
    QString foldedId;
    int titleLength = 0;
    int keywordsLength = 0;
};

struct ManualChunkTable
{
    QString name;
    QList<ManualChunk> rows;
};

// The terms of one search, case-folded and checked for model codes once.
struct ManualTerms
{
    QStringList terms;
    QStringList folded;
    QVector<bool> codes;
};

struct ManualVectorEntry
{
    QString key;
    std::vector<float> values;
};

// The read-only manual database ide_manual.db of the installation: its tables
// found by their columns, one read-only connection, and the stored vectors
// cached once per database path. GUI thread only.
namespace IdeManual {

QString languageFolder();
QStringList localeFolders();
QString defaultLocale();
QStringList documentationCandidates(const QString &fileName);
QString databasePath();
QStringList documentationFolders();

bool openReadOnly(const QString &path);
QStringList listTables();
QSet<QString> tableColumns(const QString &table);
bool isChunkTable(const QSet<QString> &columns);
bool isDeviceTable(const QSet<QString> &columns);
bool isEmbeddingTable(const QSet<QString> &columns);
QStringList chunkTables();
QStringList deviceTables();
// The one read-only connection, and the column lists every reader selects from a table.
QSqlDatabase manualConnection();
QString chunkSelect(const QString &table);
QString deviceSelect(const QString &table);
// A table name from the database's own list, quoted for a statement.
QString quotedName(const QString &table);
// Notes a failing statement once per database and table; the table then adds nothing.
void noteFailure(const QString &table, const QSqlQuery &query);

// A row of chunkSelect.
ManualHit hitFromRow(const QSqlQuery &query);
QString deviceChunkId(const QString &catalog, const QString &version);
ManualHit deviceHit(const QString &source, const QString &catalog, const QString &fold, const QString &type,
                    const QString &version, const QString &description, const QString &reserved);

// Devicelist.xml of the installation: its stations as device entries.
QString devicelistPath();
QList<ManualHit> loadDevicelist();
ManualHit findDevicelistEntry(const QString &catalog, const QString &version);
// '-' and '_' alike, letter case ignored.
bool sameNormalised(const QString &a, const QString &b);

// Chunk resolution: by chunk id, citation or device key (chunkByKey needs the connection open).
ManualHit chunkByKey(const QString &key);
ManualHit lookupDevice(const QString &key);
ManualHit readByChunkId(const QString &chunkId);
ManualHit readByCitation(const QString &citation);

// Hybrid ranking over the chunk tables, the device tables and the device list.
QList<ManualHit> search(const QString &query, int limit, const QString &locale);
QStringList queryTerms(const QString &query);
bool isModelCodeTerm(const QString &term);
bool isDeviceWord(const QString &term);
bool termMatches(const QString &text, const QString &term);
int chunkKeywordScore(const QString &title, const QString &keywords, const QString &text, const QStringList &terms,
                      const QString &chunkId);
int deviceScore(const QString &catalog, const QString &fold, const QString &type, const QString &version,
                const QString &description, const QString &reserved, const QStringList &terms);
ManualTerms searchTerms(const QStringList &terms);
// The same points for a chunk kept in memory.
int chunkKeywordScore(const ManualChunk &chunk, const ManualTerms &terms);
// Letter case folded one UTF-16 unit (or surrogate pair) at a time, as a case-insensitive comparison does.
QString caseFolded(const QString &text);
QHash<QString, int> vectorScores(const QString &query, int limit);

bool ensureVectors(const QString &path);
// The chunk tables of the database at path in table order, read once while the file stays the same.
const QList<ManualChunkTable> &cachedChunkTables(const QString &path);
const QList<ManualVectorEntry> &cachedVectors();
bool vectorSearchAvailable();

} // namespace IdeManual
