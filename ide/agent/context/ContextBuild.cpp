/*
 * Builds the message list sent to the model from a session's history and folds the oldest part
 * into a summary when it grows too long. Both buildMessages and updateRequirementHistory rely on
 * refreshSummaryState, which rereads the summary notes stored in the session and derives the
 * covered count, the view, the window and the next compaction batch from them. Only
 * updateRequirementHistory compresses that batch; it appends the result to the session as a new
 * note, which the next refresh picks up. Covered counts are positions in the turn's history
 * without injected notes, not session indices.
 */
#include <agent/context/ContextManager.h>
#include <agent/context/ContextText.h>

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanPromptBlocks.h>
#include <agent/plan/AgentSession.h>

#include <QCoreApplication>

namespace AgentV2 {

namespace {

using namespace ContextText;

// Compared with the sum from estimateWindowChars plus the round hint, so it is a number of
// characters, not of tokens.
constexpr int kCompactionThresholdChars = 50000;
// The newest messages never enter a compaction batch, so the latest exchange reaches the model in
// its own words.
constexpr int kRawTailMessages = 5;
constexpr int kMaxBatchMessages = 10;
constexpr int kRenderedContentChars = 400;

bool isSystemMessage(const QJsonObject &message)
{
    return message.value(QStringLiteral("role")).toString().trimmed().compare(QLatin1String("system"), Qt::CaseInsensitive)
           == 0;
}

// The turn's messages from start on without the injected notes.
QJsonArray turnHistory(const QJsonArray &messages, int start)
{
    QJsonArray history;
    for (int i = start; i < messages.size(); ++i) {
        if (messages.at(i).isObject() && !ContextManager::isInjectedNote(messages.at(i).toObject()))
            history.append(messages.at(i));
    }
    return history;
}

// An empty block adds nothing, so no stray blank lines appear between the parts of the summary.
void appendBlock(QString &text, const QString &block)
{
    if (block.isEmpty())
        return;
    text = text.isEmpty() ? block : text + QStringLiteral("\n\n") + block;
}

// Positions of the view for session indices; those at or past the end get the final size.
class StepPositions
{
public:
    // The indices must be ascending: the cursor waits at one index until consume reaches it, and a
    // smaller one behind it would be held back until finish. Repeated indices each get their own
    // entry.
    explicit StepPositions(const QList<int> &indices) : m_indices(indices) {}
    void consume(int index, int position, QVector<int> &out)
    {
        while (m_next < m_indices.size() && m_indices.at(m_next) == index) {
            out.append(position);
            ++m_next;
        }
    }
    void finish(int position, QVector<int> &out)
    {
        for (; m_next < m_indices.size(); ++m_next)
            out.append(position);
    }

private:
    QList<int> m_indices;
    int m_next = 0;
};

} // namespace

void ContextManager::setTurnStartIndex(int index)
{
    // The upper bound depends on the session and is applied in clampedStart.
    m_historyStartIndex = std::max(0, index);
    // A real base is never negative, so -1 permits a new attempt after a failed compression.
    m_failedCompactionBase = -1;
}

// A null client is accepted: compressHistory then renders the batch as plain text.
void ContextManager::configureCompression(ILlmClient *client, const QString &model, const QString &fallbackModel)
{
    m_compactionClient = client;
    m_compactionModel = model.trimmed();
    m_compactionFallbackModel = fallbackModel.trimmed();
}

// A start past the end becomes the message count, which gives an empty history.
int ContextManager::clampedStart(const AgentSession &session) const
{
    return std::min(std::max(0, m_historyStartIndex), int(session.messages().size()));
}

HistoryView ContextManager::buildHistoryView(const AgentSession &session, int start, bool elideCatalog,
                                             bool elideHmiCatalog)
{
    HistoryView view;
    StepPositions steps(session.planStepStarts());
    StepPositions subSteps(session.subStepStarts());
    const QJsonArray &messages = session.messages();
    for (int k = 0; k < messages.size(); ++k) {
        // Recorded before the message is appended, so a step maps to its own message or, if that
        // is skipped, to the next one kept. With start 4, step starts 0 and 6 and no injected
        // notes, the positions are 0 and 2.
        steps.consume(k, view.messages.size(), view.stepStarts);
        subSteps.consume(k, view.messages.size(), view.subStepBoundaries);
        // This must stay the same filter as in turnHistory: the covered count is measured there
        // but also applied to positions in this view.
        if (k >= start && messages.at(k).isObject() && !isInjectedNote(messages.at(k).toObject()))
            view.messages.append(rehydrateMessage(messages.at(k).toObject()));
    }
    steps.finish(view.messages.size(), view.stepStarts);
    subSteps.finish(view.messages.size(), view.subStepBoundaries);
    if (elideCatalog)
        elideCatalogResults(view.messages);
    if (elideHmiCatalog)
        elideHmiCatalogResults(view.messages);
    // The elision passes used here replace contents in place; removing messages would shift the
    // step positions taken above.
    elideMutationResults(view.messages);
    elideCommandSnapshots(view.messages);
    view.count = view.messages.size();
    view.lastStepStart = view.stepStarts.isEmpty() ? -1 : view.stepStarts.last();
    return view;
}

void ContextManager::refreshSummaryState(const AgentSession &session, HistoryView *view, HistoryWindow *window)
{
    m_summaryCoveredCount = 0;
    m_historyNarrative.clear();
    m_compactionBase = 0;
    m_compactionBatchSize = 0;
    m_compactionBatch = QJsonArray();
    const int start = clampedStart(session);
    const QJsonArray &messages = session.messages();
    for (int i = start; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        int covered = 0;
        QString summary;
        if (!messages.at(i).isObject() || !isSystemMessage(message)
            || !parseSummaryNote(message.value(QStringLiteral("content")).toString(), &covered, &summary))
            continue;
        // Notes carry cumulative counts, so the largest one applies, while the narrative comes
        // from the last note that has text.
        m_summaryCoveredCount = std::max(m_summaryCoveredCount, covered);
        if (!summary.trimmed().isEmpty())
            m_historyNarrative = summary.trimmed();
    }
    const QJsonArray history = turnHistory(messages, start);
    // A note may claim more messages than the history holds; the limit keeps the uncovered count
    // from going negative.
    m_summaryCoveredCount = std::min(m_summaryCoveredCount, int(history.size()));
    m_compactionBase = m_summaryCoveredCount;

    *view = buildHistoryView(session, start, m_hasStepManifest, m_hasPlanProgress);
    *window = selectWindow(*view, m_summaryCoveredCount, session.subStepNotes());
    const int uncovered = history.size() - m_summaryCoveredCount;
    // No batch is prepared while the window is small, while only the raw tail is uncovered, or
    // when compression already failed at this base, which would otherwise be tried again on every
    // update.
    if (estimateWindowChars(window->messages) + m_roundHint.size() < kCompactionThresholdChars
        || uncovered <= kRawTailMessages || m_failedCompactionBase == m_compactionBase)
        return;
    // With 12 uncovered messages the batch is min(10, 12 - 5) = 7 and five stay raw; with 30 it is
    // 10.
    const int batch = std::min(kMaxBatchMessages, uncovered - kRawTailMessages);
    for (int pos = m_summaryCoveredCount; pos < m_summaryCoveredCount + batch; ++pos) {
        const QJsonObject message = history.at(pos).toObject();
        if (isSystemMessage(message)
            && AgentV2Util::isSummaryMessageText(message.value(QStringLiteral("content")).toString()))
            continue;
        m_compactionBatch.append(rehydrateWithFramePaths(message));
    }
    // Skipped summary messages are counted too, because the next base is a position in the
    // history; the array itself can be shorter.
    m_compactionBatchSize = batch;
}

QString ContextManager::planStepSummaries(const HistoryView &view, const AgentSession &session) const
{
    const QStringList notes = session.planStepNotes();
    QString text;
    // The last step is still open and gets no summary. An earlier step without a note is rendered
    // from its messages in the view.
    for (int i = 0; i + 1 < view.stepStarts.size(); ++i) {
        QString step = i < notes.size() ? notes.at(i) : QString();
        if (step.trimmed().isEmpty()) {
            QJsonArray messages;
            for (int m = view.stepStarts.at(i); m < std::min(view.stepStarts.at(i + 1), view.count); ++m)
                messages.append(view.messages.at(m));
            step = renderMessagesAsText(messages);
        }
        const QString folded = PlanOrchestrator::foldStepSummary(step).trimmed();
        // The number is the step's place in the plan, so a step that folds to nothing leaves a
        // gap. The folded text is inserted last, so a "%1" inside it is not substituted.
        if (!folded.isEmpty())
            text += tr("[Plan step %1 summary]\n%2\n\n").arg(i + 1).arg(folded);
    }
    return text.trimmed();
}

// Replaces whatever out held. The round hint is sent even without a summary; the other blocks join
// it only once there is a narrative or a covered message.
void ContextManager::buildMessages(QJsonArray &out, const AgentSession &session, QString *coveredNote)
{
    if (coveredNote)
        coveredNote->clear();
    HistoryView view;
    HistoryWindow window;
    refreshSummaryState(session, &view, &window);

    QString summary = m_roundHint;
    if (!m_historyNarrative.trimmed().isEmpty() || m_summaryCoveredCount >= 1) {
        if (!m_historyNarrative.trimmed().isEmpty()) {
            QString narrative = tr("[History narrative]\n") + m_historyNarrative.trimmed();
            if (!m_roundHint.isEmpty())
                narrative += QStringLiteral("\n\n")
                             + tr("Open lint/fix todos in this narrative are obsolete when they conflict with [Progress] "
                                  "Written / [Sub-steps done] / CURRENT target; follow Progress.");
            appendBlock(summary, narrative);
        }
        if (view.stepStarts.size() >= 2)
            appendBlock(summary, planStepSummaries(view, session));
        appendBlock(summary, window.subStepsNote.trimmed());
    }
    out = QJsonArray();
    if (!summary.isEmpty())
        out.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                               {QStringLiteral("content"), tr("[History summary]\n%1").arg(summary)}});
    for (const QJsonValue &message : qAsConst(window.messages))
        out.append(message);
    if (coveredNote && m_summaryCoveredCount >= 1)
        *coveredNote = tr("The first %1 history messages are covered by the summary (not sent raw).")
                           .arg(m_summaryCoveredCount);
}

// Calls done once, before returning, and with false only when compression gave no text. Having
// nothing to compact counts as success.
void ContextManager::updateRequirementHistory(AgentSession &session, const std::function<void(bool)> &done)
{
    HistoryView view;
    HistoryWindow window;
    refreshSummaryState(session, &view, &window);
    const auto report = [&](bool ok) {
        if (done)
            done(ok);
    };
    if (m_compactionBatch.isEmpty()) {
        report(true);
        return;
    }
    const QString summary = compressHistory(m_compactionBatch).trimmed();
    if (summary.isEmpty()) {
        // Remembering the base stops further attempts until it moves or setTurnStartIndex clears
        // the mark.
        m_failedCompactionBase = m_compactionBase;
        report(false);
        return;
    }
    // The count is cumulative: base 7 with a batch of 10 writes a note that covers 17.
    session.appendSystem(summaryNoteText(m_compactionBase + m_compactionBatchSize, summary));
    m_compactionBatch = QJsonArray();
    m_compactionBatchSize = 0;
    QJsonObject state = session.stateObject();
    if (!state.value(QStringLiteral("user_requests")).toArray().isEmpty()
        && !state.value(QStringLiteral("requirements_compacted")).toBool()) {
        // From here on userRequestHistoryText lists the distilled core of each request instead of
        // its full text.
        state.insert(QStringLiteral("requirements_compacted"), true);
        session.setStateObject(state);
    }
    report(true);
}

// Stands in for a missing step note and for a failed model call. A message with neither text nor
// tool calls gives no line.
QString ContextManager::renderMessagesAsText(const QJsonArray &messages)
{
    QStringList lines;
    for (const QJsonValue &value : messages) {
        if (!value.isObject())
            continue;
        const QJsonObject message = value.toObject();
        QString content = message.value(QStringLiteral("content")).toString().trimmed();
        if (content.size() > kRenderedContentChars)
            content = content.left(kRenderedContentChars) + QStringLiteral("…");
        if (content.isEmpty() && message.contains(QStringLiteral("tool_calls")))
            content = QStringLiteral("(tool_calls)");
        if (!content.isEmpty())
            lines << QStringLiteral("[%1] %2").arg(message.value(QStringLiteral("role")).toString(), content);
    }
    return lines.join(QLatin1Char('\n'));
}

// Counts text, call names and call arguments; ids and JSON syntax are left out, and content that
// is not a string counts as 0.
int ContextManager::estimateWindowChars(const QJsonArray &messages)
{
    int chars = 0;
    for (const QJsonValue &value : messages) {
        const QJsonObject message = value.toObject();
        chars += message.value(QStringLiteral("content")).toString().size();
        for (const QJsonValue &call : message.value(QStringLiteral("tool_calls")).toArray()) {
            const QJsonObject function = call.toObject().value(QStringLiteral("function")).toObject();
            chars += function.value(QStringLiteral("arguments")).toString().size()
                     + function.value(QStringLiteral("name")).toString().size();
        }
    }
    return chars;
}

} // namespace AgentV2
