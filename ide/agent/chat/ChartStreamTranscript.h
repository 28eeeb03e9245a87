#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// The short lines the live turn shows for the agent's control lines (plan,
// audit, thinking), and the token usage line of a finished turn. Remembers
// the last spoken reply so that a thinking line repeating it shows nothing.
class ChartStreamTranscript
{
public:
    using NameMapper = std::function<QString(const QString &toolId)>;

    // Without a mapper a tool id is shown trimmed.
    void setToolNameMapper(NameMapper mapper);
    QString toolDisplayName(const QString &toolId) const;

    // The line to show for one chunk, empty for nothing.
    QString renderStreamTranscriptLine(const QString &line);

    QString lastSpeakText() const { return m_lastSpeakText; }
    QString lastThinkingText() const { return m_lastThinkingText; }
    void setLastSpeakText(const QString &text) { m_lastSpeakText = text; }
    void reset();

    static QString formatTurnUsageLine(const QJsonObject &usage);

private:
    QString plannerPlanLine(const QString &text) const;
    QString thinkingLine(const QString &rest);
    void noteToolCall(const QString &rest);

    NameMapper m_mapper;
    QString m_lastSpeakText;
    QString m_lastThinkingText;
};

namespace ChartTranscriptText {

bool parseToolCallLines(const QString &text, QString *name, QString *arguments);
QString jsonStringField(const QString &json, const QString &key);
QString mapToolList(const QString &tools, const ChartStreamTranscript::NameMapper &mapper);
QStringList collectIdentifierTokens(const QString &text, const QStringList &seed);
QString replaceToolIdsWithNames(const QString &text, const QStringList &toolIds,
                                const ChartStreamTranscript::NameMapper &mapper);
// Both simplified and non-empty, and equal, or the shorter of at least 20
// characters inside the longer and over 64 % of its length.
bool nearDuplicate(const QString &a, const QString &b);

} // namespace ChartTranscriptText
