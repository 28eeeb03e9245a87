#pragma once

#include <agent/attachments/AttachDocSidecar.h>

#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class EmbeddingEngine;
class QMutex;

using AttachDocMeta = AttachDocSidecar::SidecarInfo;

struct AttachDocUnit
{
    QString kind;
    QString label;
    int index = 1;
    int firstLine = 1;
    int lastLine = 1;
};

struct AttachDocChunk
{
    QString unitKind;
    QString unitLabel;
    int unitIndex = 1;
    int chunkIndex = 0;
    int startLine = 1;
    int endLine = 1;
    QString text;
};

// A chunk as the index holds it: with its ids, and its score in a search (0 when loaded).
struct AttachDocHit : AttachDocChunk
{
    QString chunkId;
    QString docKey;
    int score = 0;
};

enum class AttachIndexStatus { Ready, Failed };

// The attachment index: every indexed document of the user as chunks with
// their line ranges and at most one vector per chunk, in attach_index.db of
// the per-user data folder. Each thread talks through its own connection;
// indexMutex serialises every statement sequence.
namespace AttachDocIndexUtil {

constexpr int kJoinChars = 1200;
constexpr int kShortChunkChars = 200;
constexpr int kBlankLineEndChars = 900;
constexpr qint64 kMaxVectorFileBytes = 67108864;
constexpr float kMinSimilarity = 0.35f;
constexpr float kVectorFactor = 300.0f;
constexpr int kLabelTermScore = 8;
constexpr int kTextTermScore = 2;

// Database (the caller of openDatabase, hasDocument, hasVectors and writeDocument holds indexMutex).
QMutex &indexMutex();
QString databaseFolder();
bool openDatabase();
// The calling thread's connection name: never reused, removed when the thread finishes.
QString connectionName();
bool hasDocument(const QString &docKey);
bool hasVectors(const QString &docKey);
bool writeDocument(const AttachDocMeta &meta, const QList<AttachDocChunk> &chunks, QString *error = nullptr);
QList<AttachDocHit> loadChunks(const QString &docKey);
QMap<QString, std::vector<float>> loadVectors(const QString &docKey);
// Takes the lock itself; the number of rows stored, 0 when the replacement failed.
int replaceVectors(const QString &docKey, const QList<QPair<QString, std::vector<float>>> &vectors);
QString chunkId(const QString &docKey, int unitIndex, int chunkIndex);
QString docKey(const QFileInfo &file);

// Indexing.
AttachIndexStatus ensureIndexed(const QFileInfo &file, bool withVectors, QString *error = nullptr);
int buildVectors(const QString &docKey);
bool needsVectors(const QFileInfo &file);
bool embeddingReady();
// The engine of the index and the search: the installed one unless another was given (null restores it).
EmbeddingEngine &embeddingEngine();
void useEmbeddingEngine(EmbeddingEngine *engine);

// Chunking and search.
QList<AttachDocUnit> splitUnits(const QStringList &lines, const QString &format);
QList<AttachDocChunk> chunkUnit(const QStringList &lines, const AttachDocUnit &unit);
QStringList queryTerms(const QString &query);
int vectorScore(float similarity);
QList<AttachDocHit> search(const QString &docKey, const QString &query, int maxHits, bool *vectorsUsed = nullptr);
QString clipSnippet(const QString &text, int maxChars);
// Called by every write of a document: its chunks are read anew by the next search.
void forgetCachedChunks(const QString &docKey);

} // namespace AttachDocIndexUtil
