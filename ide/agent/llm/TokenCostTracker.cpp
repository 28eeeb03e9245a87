/*
 * Keeps two running JSON trees of token counts with the same shape, one for the process and one
 * read from and written back to a file in the data folder. recordUsage adds to both, signals the
 * session tree and then rewrites the file, while setDataDir swaps the lifetime tree for what the
 * new folder holds. The helpers build missing counters and groups on first use, so an empty object
 * is a valid start. extractUsageCounts stands apart: it reads a provider's usage object and
 * touches no tracker state.
 */
#include "TokenCostTracker.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QJsonDocument>

namespace {

const QString usageFileName = QStringLiteral("ai_token_usage.json");

qint64 count(const QJsonObject &object, const QString &key)
{
    // A missing or non-numeric value reads as 0, which is what lets a new counter start from an
    // empty object.
    return qint64(object.value(key).toDouble());
}

void addTo(QJsonObject &object, const QString &key, qint64 amount)
{
    object.insert(key, count(object, key) + amount);
}

void addToMember(QJsonObject &totals, const QString &group, const QString &name, qint64 amount)
{
    // QJsonObject hands out copies, so the changed member has to go back into its group and the
    // group back into the totals; without both inserts the addition would be lost.
    QJsonObject members = totals.value(group).toObject();
    QJsonObject member = members.value(name).toObject();
    addTo(member, QStringLiteral("total_tokens"), amount);
    members.insert(name, member);
    totals.insert(group, members);
}

void record(QJsonObject &totals, const QString &model, int prompt, int completion, const QString &category)
{
    // Widened before the addition, since the sum of two large ints could overflow an int.
    const qint64 total = qint64(prompt) + completion;
    addTo(totals, QStringLiteral("prompt_tokens"), prompt);
    addTo(totals, QStringLiteral("completion_tokens"), completion);
    addTo(totals, QStringLiteral("total_tokens"), total);
    addTo(totals, QStringLiteral("requests"), 1);
    addToMember(totals, QStringLiteral("by_category"), category, total);
    addToMember(totals, QStringLiteral("by_model"), model, total);
}

// The first key present with a number or a string (a string reads as 0); -1 when none is.
int firstCount(const QJsonObject &usage, std::initializer_list<const char *> keys)
{
    // The order of the keys is their precedence. A null or absent value moves on to the next key,
    // but a string ends the search with 0 even if a later key holds a number.
    for (const char *key : keys) {
        const QJsonValue value = usage.value(QLatin1String(key));
        if (value.isDouble())
            return value.toInt();
        if (value.isString())
            return 0;
    }
    return -1;
}

} // namespace

TokenCostTracker *TokenCostTracker::instance()
{
    static TokenCostTracker tracker;
    return &tracker;
}

void TokenCostTracker::setDataDir(const QString &folder)
{
    const QString path = folder.trimmed();
    // Setting the same folder again keeps the totals in memory instead of reading the file anew.
    if (path.isEmpty() || path == m_dataDir)
        return;
    m_dataDir = path;
    // Cleared before the read, so a folder whose file is missing or not a JSON object starts from
    // zero and does not inherit the previous folder's totals.
    m_persistedTotals = QJsonObject();
    QByteArray bytes;
    if (readFileBytes(QDir(path).filePath(usageFileName), bytes)) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (doc.isObject())
            m_persistedTotals = doc.object();
    }
}

void TokenCostTracker::recordUsage(const QString &model, int promptTokens, int completionTokens, const QString &category)
{
    record(m_sessionTotals, model, promptTokens, completionTokens, category);
    record(m_persistedTotals, model, promptTokens, completionTokens, category);
    emit totalsChanged(m_sessionTotals);
    (void)save();
}

bool TokenCostTracker::save() const
{
    if (m_dataDir.isEmpty() || !QDir().mkpath(m_dataDir))
        return false;
    return writeOwnerOnlyFileBytes(QDir(m_dataDir).filePath(usageFileName),
                          QJsonDocument(m_persistedTotals).toJson(QJsonDocument::Indented));
}

bool extractUsageCounts(const QJsonObject &usage, int *prompt, int *completion, int *total)
{
    if (usage.isEmpty())
        return false;
    const int p = firstCount(usage, {"prompt_tokens", "input_tokens"});
    const int c = firstCount(usage, {"completion_tokens", "output_tokens"});
    int t = firstCount(usage, {"total_tokens"});
    if (p < 0 && c < 0 && t < 0)
        return false;
    // A total is summed here when both parts are known. With {"prompt_tokens": 3} alone, c and t
    // stay -1 and the outputs become 3, 0 and 3; with {"total_tokens": 50} alone they become 0, 0
    // and 50.
    if (p >= 0 && c >= 0 && t < 0)
        t = p + c;
    const int outPrompt = p < 1 ? 0 : p;
    const int outCompletion = c < 1 ? 0 : c;
    if (prompt)
        *prompt = outPrompt;
    if (completion)
        *completion = outCompletion;
    if (total)
        *total = t < 0 ? outPrompt + outCompletion : t;
    return true;
}
