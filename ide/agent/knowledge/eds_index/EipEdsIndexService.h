#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class QMutex;
class QSqlDatabase;
class QSqlQuery;

// One chunk of the EDS index, and one search hit (score 0 when built or read).
struct EdsChunk
{
    QString chunk_id;
    QString eds_key;
    QString chunk_kind;
    QString title;
    QString text;
    QString catalog;
    QString source;
    QString keywords;
    int score = 0;
};

// One EDS file of the library.
struct EdsSourceFile
{
    QString eds_key;
    QString absolutePath;
    QString relativePath;
    QString vendor;
    QString product;
    QString catalog;
    QString fileRevision;
    QString deviceRevision;
    QString contentHash;
    qint64 size = 0;
    bool official = false;

    QString sourceText() const;
};

struct EdsAssemblyEntry
{
    QString key;
    QString name;
    int size = 0;
};

struct EdsConnectionEntry
{
    QString name;
    QString o2tAssembly;
    QString t2oAssembly;
    QString o2tSize;
    QString t2oSize;
    QString o2tRpi;
    QString t2oRpi;
};

// The few sections of an EDS file the index reads.
struct EdsDocument
{
    QString vendName;
    QString prodName;
    QString catalog;
    QString fileRevision;
    QString majRev;
    QString minRev;
    QString vendCode;
    QString prodCode;
    QString prodType;
    QList<EdsAssemblyEntry> assemblies;
    QList<EdsConnectionEntry> connections;
    QMap<QString, QString> paramNames;
    QMap<QString, QString> paramHelp;
};

// The EDS knowledge index: eip_eds.db, a cache derived from the installation's
// EDS library, in the per-user data folder. Each thread talks through its own
// connection, which ends with the thread.
namespace EipEdsIndexService {

// Database.
QString indexDirectory();
QString databasePath();
bool openConnection(const QString &path);
QSqlDatabase threadConnection();
// Closes the calling thread's connection; its next use opens it again.
void releaseThreadConnection();
QString metaValue(QSqlDatabase &db, const QString &key);
void setMetaValue(QSqlDatabase &db, const QString &key, const QString &value);
bool isCorrupt(const QString &path);
void removeDatabaseFiles(const QString &path);
QString sqlErrorText(const QSqlQuery &query);
QByteArray vectorBlob(const std::vector<float> &vector);
std::vector<float> blobVector(const QByteArray &blob);

// Parsing and chunking.
EdsDocument parseEdsFile(const QString &path);
QStringList splitEdsFields(const QString &value);
QString unquoteEdsValue(const QString &text);
QList<EdsChunk> buildChunks(const EdsSourceFile &file, const EdsDocument &document);
QString resolveAssemblyRef(const EdsDocument &document, const QString &reference);
QString resolveParamRef(const EdsDocument &document, const QString &field);
QString sanitizeIdPart(const QString &text);

// Library scan.
// The installation folder the library lies in: the IDE's own unless another was
// given (empty restores it).
QString applicationFolder();
void useApplicationFolder(const QString &folder);
QString libraryFolder();
QList<EdsSourceFile> scanLibrary();
QString edsKeyFor(const QString &relativePath);
QString fileSha256Hex(const QString &path);
QString libraryRelativePath(const QString &libraryFolder, const QString &absolutePath);

// Index passes on the index's own thread.
enum class EdsIndexState { None = 0, Indexing = 1, Ready = 2, Failed = 3 };
enum class EdsIndexStatus { Ready = 0, Indexing = 1, NotBuilt = 2, Failed = 3 };
void requestRebuild(bool force);
void ensureFresh();
void forceRebuild();
EdsIndexStatus waitUntilReady(int timeoutMs);
// Waits until no pass runs or waits to run, at most timeoutMs; false when one still does.
bool waitForPasses(int timeoutMs);
EdsIndexStatus status();
QString lastError();
QString manifestHash(const QList<EdsSourceFile> &files);
// Search: keyword points plus, with the engine ready, vector points. A busy
// index (a pass or another reader holds it) gives nothing and sets *busy, so
// that callers can tell "try again" from "no such device".
QList<EdsChunk> search(const QString &query, int limit, bool *vectorsUsed = nullptr, bool *busy = nullptr);
EdsChunk readChunk(const QString &chunkId, bool *busy = nullptr);
QStringList queryTokens(const QString &query);
int keywordScore(const EdsChunk &chunk, const QStringList &tokens);
int vectorScore(float similarity);

// Set by the search: a missing database reads as not built, a hit as ready.
void setState(EdsIndexState state);
// The lock a pass holds for its whole run; readers only try it.
QMutex &indexLock();

} // namespace EipEdsIndexService
