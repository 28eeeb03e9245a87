#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// The token totals of the process (session) and of one user data folder
// over time (lifetime, kept in ai_token_usage.json), by calling client and
// by model. GUI thread only.
class TokenCostTracker : public QObject
{
    Q_OBJECT
public:
    static TokenCostTracker *instance();

    // Switches the lifetime totals to the file of that folder.
    void setDataDir(const QString &folder);
    QString dataDir() const { return m_dataDir; }
    QJsonObject persistedTotals() const { return m_persistedTotals; }
    QJsonObject sessionTotals() const { return m_sessionTotals; }
    void recordUsage(const QString &model, int promptTokens, int completionTokens, const QString &category);
    // False without a data folder or when the file cannot be written.
    bool save() const;

signals:
    void totalsChanged(const QJsonObject &sessionTotals);

private:
    TokenCostTracker() = default;

    QString m_dataDir;
    QJsonObject m_sessionTotals;
    QJsonObject m_persistedTotals;
};

// Reads a provider's usage object ("prompt_tokens" or "input_tokens",
// "completion_tokens" or "output_tokens", "total_tokens"); true when any
// count was found.
bool extractUsageCounts(const QJsonObject &usage, int *prompt = nullptr, int *completion = nullptr, int *total = nullptr);
