// Validated writes: the one checked path of every tag write, the PLC write
// queue of scripts, refusals with their operator messages, and the audit trail.

#include "Engine.h"

#include <palisade/engine/Session.h>
#include <foundation/link/PeerKey.h>
#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/script/ScriptValue.h>

#include <QDateTime>
#include <QDir>

#include <cmath>

namespace Hmi {

namespace {

// Runs a tag write through a fixed series of checks, where the first failure ends it with a reason
// text, and then stores the coerced value. Local tags go straight to the tag bus; other tags go to
// the provider first and to the bus once it accepts, while script writes to them wait in a queue
// of at most 32 entries until flushPlcWrites sends them. Refusals take two paths, one for outside
// requests and one for the panel's own writes. The member m_currentChannel decides whose session,
// user and channel a write and its audit entry carry, so it must be set before any of this runs.
// Audit entries of a drag are held back and written out ahead of the next other entry.
constexpr int kPlcWriteQueueMax = 32;

bool sameText(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// An unknown tag has an empty id and is therefore never local, whatever its other fields hold.
bool isLocalTag(const TagDef &def)
{
    return !def.id.isEmpty() && (sameText(def.kind, "internal") || sameText(def.scope, "session"));
}

// One w in either case is enough, so "rw", "W" and "write" pass while "r" and "read" do not.
bool accessHoldsW(const QString &access)
{
    return access.contains(QLatin1Char('w'), Qt::CaseInsensitive);
}

// Who an outside write is counted by: the address of its connection where it has one, so that a
// peer that connects anew for each write is one client.
QString externalClientKey(const ExternalWriteRequest &request)
{
    return request.source + QLatin1Char('|') + (request.peer.isEmpty() ? request.origin : peerKey(request.peer));
}

} // namespace

// Bad means false, a number within 1e-12 of zero, or one of four texts, compared without case or
// outer blanks. Everything else counts as usable, including an invalid or empty value, so a
// quality tag that has no value yet does not block its tag.
bool qualityValueSaysBad(const QVariant &value)
{
    // The cast is needed because QVariant::Type has no name for Float, while the QMetaType numbers
    // cover it.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return std::fabs(value.toDouble()) <= 1e-12;
    default:
        break;
    }
    const QString t = value.toString().trimmed().toLower();
    return t == QLatin1String("bad") || t == QLatin1String("timeout") || t == QLatin1String("false")
           || t == QLatin1String("0");
}

bool Engine::isSimulation() const
{
    return m_config.sim || m_config.provider == QLatin1String("sim");
}

// Reasons are matched exactly, so a reason changed at its place of refusal must change here too.
// One that has no row still reaches the operator through the last line: "write queue full" becomes
// "Write failed: write queue full".
QString Engine::operatorWriteMessage(const QString &reason)
{
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools; the lookup happens in tr()
    // below, so the context given here has to be the one tr() uses.
    static const struct
    {
        const char *reason;
        const char *message;
    } table[] = {
        {"no provider", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: no data provider.")},
        {"write failed", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed.")},
        {"access denied", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: access denied.")},
        {"tag is read-only", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: tag is not writable.")},
        {"connection offline", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: connection offline.")},
        {"bad quality", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: bad tag quality.")},
        {"no session channel", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: session tag has no channel.")},
        {"readonly channel", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: channel is read-only.")},
        {"scriptAccess deny", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: script access denied.")},
        {"scriptAccess readonly", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: tag is script read-only.")},
        {"not BOOL", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: tag is not BOOL.")},
        {"not numeric", QT_TRANSLATE_NOOP("Hmi::Engine", "Write failed: tag is not numeric.")},
    };
    // This reason carries a variable part and cannot be a table row: "tag quality stale" becomes
    // "Write failed: tag quality stale."
    const QString qualityPrefix = QStringLiteral("tag quality ");
    if (reason.startsWith(qualityPrefix))
        return tr("Write failed: tag quality %1.").arg(reason.mid(qualityPrefix.size()));
    for (const auto &row : table) {
        if (reason == QLatin1String(row.reason))
            return tr(row.message);
    }
    return tr("Write failed: %1").arg(reason);
}

// Always returns false, so a caller can refuse and return in one statement. The channel must
// already be that of the writer, since both the choice of summary and the audit record read
// m_currentChannel.
bool Engine::writeRejected(const QString &tagId, const QString &reason)
{
    m_lastWrite.tag = tagId;
    m_lastWriteError = reason;
    if (!tagId.isEmpty())
        m_writeFailures.insert(tagId, reason);
    const QString line = QStringLiteral("write %1 rejected: %2").arg(tagId, reason);
    if (Session::sideOf(m_currentChannel) == Session::Network) {
        // A network client that repeats a refused entry is told like an outside client: one line
        // and one audit entry per connection, tag and reason and interval.
        auditSummarised(m_networkRefusals, peerOfChannel(m_currentChannel) + QLatin1Char('|') + tagId + QLatin1Char('|') + reason,
                        auditRecordFor(QStringLiteral("write_fail"), tagId, reason), line, true);
    } else {
        logWarn(line);
        audit(QStringLiteral("write_fail"), tagId, reason);
    }
    emit writeFailed(tagId, reason);
    emit writeFailedDetailed(tagId, reason, operatorWriteMessage(reason), reason == QLatin1String("connection offline"));
    emit tagsChanged(QStringList{tagId});
    return false;
}

// The last error text is cleared only if it belongs to this tag, so a good write of one tag does
// not hide the failure of another. The signal is sent only when a failure was really on record.
void Engine::clearWriteError(const QString &tagId)
{
    if (tagId == m_lastWrite.tag)
        m_lastWriteError.clear();
    if (m_writeFailures.remove(tagId) > 0)
        emit tagsChanged(QStringList{tagId});
}

// Every call that names a tag raises its count, refused writes included. The audit part runs only
// the first time a pair of source and client is seen, so its entry shows the tag and outcome of
// that first write.
void Engine::noteExternalWrite(const ExternalWriteRequest &request, bool written)
{
    if (!request.tag.isEmpty())
        ++m_externalWriteCounts[request.tag];
    const QString client = request.origin.isEmpty() ? request.source : request.origin;
    const QString key = request.source + QLatin1Char('|') + client;
    if (m_externalWriteSources.contains(key))
        return;
    // Ever new connections would grow the set without end: past its bound they are noted anew,
    // which the summary below keeps to a line per interval.
    if (m_externalWriteSources.size() >= RefusalSummary::kMaxKeys)
        m_externalWriteSources.clear();
    m_externalWriteSources.insert(key);
    AuditRecord record;
    record.tsMs = QDateTime::currentMSecsSinceEpoch();
    record.userId = QStringLiteral("external");
    record.level = request.level;
    record.action = QStringLiteral("external_write");
    record.target = client;
    record.detail = request.source + QLatin1Char(' ') + request.tag + (written ? QLatin1String(" ok") : QLatin1String(" fail"));
    record.source = request.source;
    const QString line = QStringLiteral("external write client=%1 service=%2 tag=%3 ok=%4")
                             .arg(client, request.source, request.tag)
                             .arg(written ? 1 : 0);
    // The new clients of one address, a peer that connects anew for each write, are told like its refusals.
    auditSummarised(m_externalRefusals, QStringLiteral("client|") + externalClientKey(request), record, line, false);
}

// A client that repeats a refused value is told in one line and one audit entry per interval,
// so that a flood pushes neither the operator's entries out of the trail nor the log's first lines.
void Engine::auditExternalRefusal(const ExternalWriteRequest &request, const QString &reason)
{
    // The prefix keeps these keys apart from the "client|" keys that noteExternalWrite puts into
    // the same table.
    const QString key = QStringLiteral("write|") + externalClientKey(request) + QLatin1Char('|') + request.tag
                        + QLatin1Char('|') + reason;
    AuditRecord record;
    record.tsMs = QDateTime::currentMSecsSinceEpoch();
    record.userId = QStringLiteral("external");
    record.level = request.level;
    record.action = QStringLiteral("write_fail");
    record.target = request.tag;
    record.detail = reason + QStringLiteral(": ") + shownValue(request.tag, request.value).toString().left(80);
    record.channel = request.origin;
    record.source = request.source;
    auditSummarised(m_externalRefusals, key, record,
                    QStringLiteral("external write %1 rejected: %2 (service=%3 client=%4)")
                        .arg(request.tag, reason, request.source, request.origin),
                    true);
}

// The table decides when the callback runs. Record and line are captured by value, so it does not
// depend on the caller's objects. With repeats to report, the entry gets a new time and both texts
// get the count; otherwise they are written as they came.
void Engine::auditSummarised(RefusalSummary &table, const QString &key, const AuditRecord &record, const QString &line,
                             bool warn)
{
    table.note(key, [this, record, line, warn](int more, int seconds) {
        AuditRecord told = record;
        QString text = line;
        if (more > 0) {
            told.tsMs = QDateTime::currentMSecsSinceEpoch();
            told.detail = RefusalSummary::withCount(told.detail, more, seconds);
            text = RefusalSummary::withCount(line, more, seconds);
        }
        flushDragAudit();
        m_history.appendAudit(told);
        if (warn)
            logWarn(text);
        else
            logInfo(text);
    });
}

// True means stored, queued, or, for a check-only request, acceptable. With defer set, a tag that
// is not local is merely queued, and a later provider failure is reported by flushPlcWrites
// instead of by this result. For an outside request the reason comes back through reasonOut, and
// no operator signal is sent from here.
bool Engine::validatedWrite(const QString &tagId, const QVariant &value, bool defer,
                            const ExternalWriteRequest *request, QString *reasonOut)
{
    if (!onEngineThread("Engine::validatedWrite"))
        return false;
    // Meant for the entry's own write only, not for what its events write after it.
    const bool exact = request || m_exactWrite;
    const bool recipe = m_recipeWrite;
    // Cleared ahead of every check, so a refused write does not pass its mode on to the next one.
    m_exactWrite = false;
    m_recipeWrite = false;
    // An outside refusal is counted and handed back to its client, but leaves the operator's last
    // write and failure list alone. The panel's own refusals go through writeRejected.
    const auto refuse = [&](const QString &reason) {
        if (request) {
            if (reasonOut)
                *reasonOut = reason;
            noteExternalWrite(*request, false);
            return false;
        }
        if (reasonOut)
            *reasonOut = reason;
        return writeRejected(tagId, reason);
    };
    // Remembered before the checks, so that retryLastWrite can repeat a write that was refused.
    if (!request)
        m_lastWrite = {tagId, value};
    if (!m_provider)
        return refuse(QStringLiteral("no provider"));
    const TagDef def = tagDefOf(m_tagDefs, tagId);
    const bool known = !def.id.isEmpty();
    const bool local = isLocalTag(def);
    if (request) {
        if (!known)
            return refuse(QStringLiteral("write failed"));
        // Session values are stored under a channel, which an outside request does not bring
        // along. The name prefix alone is enough to refuse, even if the scope says otherwise.
        if (sameText(def.scope, "session") || tagId.startsWith(QLatin1String("HMI_S_")))
            return refuse(QStringLiteral("session tag"));
        if (request->level < def.minLevel)
            return refuse(QStringLiteral("access denied"));
    }
    // An empty rw field counts as writable. The panel and its scripts may write a local tag even
    // when it is marked read-only; an outside client may not.
    if (known && !def.rw.isEmpty() && !accessHoldsW(def.rw) && (request || !local))
        return refuse(QStringLiteral("tag is read-only"));
    // Outside requests were measured above by the level they bring; here the level of the current
    // session counts. With a minimum of 2, level 1 is refused and level 2 passes.
    if (!request && known && effectiveLevel() < def.minLevel)
        return refuse(QStringLiteral("access denied"));
    if (!local && known && !def.connectionId.isEmpty() && !isConnectionEnabled(m_connectionDefs, def.connectionId))
        return refuse(QStringLiteral("connection offline"));
    // Unlike the check of the tag's own quality below, this one also holds for local tags and in
    // simulation.
    if (!def.qualityVar.isEmpty() && qualityValueSaysBad(readTag(def.qualityVar).value))
        return refuse(QStringLiteral("bad quality"));
    const TagValue current = readTag(tagId);
    // The tag's own quality blocks a write only if goodMs is above zero and a quality text is
    // present; a tag without either can still be written.
    if (!local && !isSimulation() && current.goodMs > 0 && !current.quality.isEmpty()
        && current.quality != QLatin1String("good"))
        return refuse(QStringLiteral("tag quality ") + current.quality);
    QVariant coerced;
    QString coerceError;
    // Outside requests are always checked as Exact, and Exact wins if the recipe flag is set as
    // well.
    const TagWriteCheck check = exact ? TagWriteCheck::Exact : recipe ? TagWriteCheck::Keep : TagWriteCheck::Coerce;
    const QString status = coerceTagWrite(m_tagDefs, tagId, value, &coerced, &coerceError, check);
    if (!status.isEmpty()) {
        // A value refused for what it is: each one audited, as nothing of it was stored.
        if (request && status != QLatin1String("readonly"))
            auditExternalRefusal(*request, coerceError);
        return refuse(coerceError);
    }
    // Records that the stored number is not the one entered: if 150 comes back from the coercion
    // as 100, the detail reads 150->100. Drags are left out, as they would add an entry for each
    // value on the way.
    if (check != TagWriteCheck::Exact && !m_dragWrite && known
        && (def.type == QLatin1String("INT") || def.type == QLatin1String("DINT") || def.type == QLatin1String("REAL"))
        && valueDiffers(value, coerced))
        audit(QStringLiteral("write_clamp"), tagId, shownValue(tagId, value).toString() + QStringLiteral("->") + shownValue(tagId, coerced).toString());
    // All checks have run by now and nothing is stored. A check that passes is not counted as an
    // external write, while one that fails was counted in refuse.
    if (request && request->checkOnly)
        return true;

    if (local) {
        if (sameText(def.scope, "session")) {
            if (m_currentChannel.isEmpty())
                return refuse(QStringLiteral("no session channel"));
            m_tagBus.set(tagId, coerced, QStringLiteral("good"), m_currentChannel);
        } else {
            m_tagBus.set(tagId, coerced, QStringLiteral("good"));
        }
    } else if (defer && !request) {
        // Neither the old failure is cleared nor an audit entry written yet, because the value has
        // not reached the provider; flushPlcWrites does both.
        queuePlcWrite(tagId, coerced);
        return true;
    } else {
        // The provider comes first, so the bus never shows a value from here that the provider
        // turned down.
        if (!m_provider->write(tagId, coerced))
            return refuse(QStringLiteral("write failed"));
        m_tagBus.set(tagId, coerced, QStringLiteral("good"));
    }
    if (request) {
        noteExternalWrite(*request, true);
        return true;
    }
    clearWriteError(tagId);
    // Script writes to local tags end without an audit entry; the failure mark was already cleared
    // above.
    if (m_scriptWrite && local)
        return true;
    const QString text = shownValue(tagId, coerced).toString();
    if (m_dragWrite) {
        queueDragAudit(tagId, text);
    } else {
        audit(QStringLiteral("write"), tagId, text);
        logDebug(QStringLiteral("write %1=%2").arg(tagId, text.left(80)));
    }
    return true;
}

// Two values that both convert to numbers are compared as numbers, so the text "5" and 5.0 are
// equal and differences up to 1e-9 do not count. Otherwise their texts decide.
bool Engine::valueDiffers(const QVariant &a, const QVariant &b)
{
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return std::fabs(x - y) > 1e-9;
    return a.toString() != b.toString();
}

// Runs all checks again with the present level and connection state. The write is not deferred, so
// a PLC tag goes directly to the provider.
bool Engine::retryLastWrite()
{
    if (!onEngineThread("Engine::retryLastWrite"))
        return false;
    if (m_lastWrite.tag.isEmpty() || !m_lastWrite.value.isValid())
        return false;
    // A copy is needed: validatedWrite takes references, and it and the handlers of its signals
    // can change m_lastWrite while it runs.
    const LastWrite last = m_lastWrite;
    return validatedWrite(last.tag, last.value);
}

// The channel is set first because the refusals below are recorded under it, and it stays set
// after the return. Unknown tags skip the script access checks and are left to validatedWrite.
bool Engine::scriptWriteTag(const QString &channel, const QString &tagId, const QVariant &value)
{
    m_currentChannel = channel;
    if (isReadonlyChannel(channel))
        return writeRejected(tagId, QStringLiteral("readonly channel"));
    const TagDef def = tagDefOf(m_tagDefs, tagId);
    if (!def.id.isEmpty()) {
        if (isScriptDenied(def.type, def.scriptAccess))
            return writeRejected(tagId, QStringLiteral("scriptAccess deny"));
        if (sameText(def.scriptAccess, "ro"))
            return writeRejected(tagId, QStringLiteral("scriptAccess readonly"));
    }
    // Raised for this one call only; left set, it would keep later operator writes to local tags
    // out of the audit trail.
    m_scriptWrite = true;
    const bool result = validatedWrite(tagId, value, !isLocalTag(def));
    m_scriptWrite = false;
    return result;
}

// A script always gets a usable value: false for a BOOL tag and 0.0 for others when access is
// denied or the quality is bad. STRING tags read as 0.0 too, since scripts get only booleans and
// numbers here.
QVariant Engine::scriptReadTag(const QString &tagId) const
{
    const TagDef def = tagDefOf(m_tagDefs, tagId);
    const bool known = !def.id.isEmpty();
    const bool isBool = known && def.type.toUpper() == QLatin1String("BOOL");
    const QVariant fallback = isBool ? QVariant(false) : QVariant(0.0);
    if (known && isScriptDenied(def.type, def.scriptAccess))
        return fallback;
    if (!def.qualityVar.isEmpty() && qualityValueSaysBad(readTag(def.qualityVar).value))
        return fallback;
    const TagValue r = readTag(tagId);
    QVariant v = r.value;
    bool queued = false;
    // A queued value wins over the bus, so a script reads back what it just wrote: after writing 5
    // over 3 it sees 5 before the flush. The tag's own quality is then not consulted.
    for (const PendingPlcWrite &p : m_plcWrites) {
        if (p.tag == tagId) {
            v = p.value;
            queued = true;
        }
    }
    if (!queued) {
        const QString q = r.quality.trimmed().toLower();
        if (!q.isEmpty() && q != QLatin1String("good") && q != QLatin1String("1") && q != QLatin1String("true"))
            return fallback;
    }
    if (isBool)
        return toBool(v);
    if (known && def.type.toUpper() == QLatin1String("STRING"))
        return 0.0;
    return toNumber(v);
}

// Holds one entry per tag. A later write replaces the value and channel but keeps the place in
// line: A=1, B=2, A=3 leaves A=3, B=2.
void Engine::queuePlcWrite(const QString &tagId, const QVariant &value)
{
    for (PendingPlcWrite &p : m_plcWrites) {
        if (p.tag == tagId) {
            p.value = value;
            p.channel = m_currentChannel;
            return;
        }
    }
    // With 32 tags waiting, a write to a 33rd pushes out the oldest entry, not the new one.
    if (m_plcWrites.size() >= kPlcWriteQueueMax) {
        // The dropped write is reported like any failed write of its tag, so
        // the operator sees it did not reach the PLC.
        const PendingPlcWrite dropped = m_plcWrites.takeFirst();
        ++m_plcWriteDropped;
        // The refusal has to be recorded under the channel that queued the dropped write. The
        // present channel is put back afterwards, because the new entry is appended with it.
        const QString channel = m_currentChannel;
        m_currentChannel = dropped.channel;
        writeRejected(dropped.tag, QStringLiteral("write queue full"));
        m_currentChannel = channel;
    }
    m_plcWrites.append(PendingPlcWrite{tagId, value, m_currentChannel});
}

void Engine::flushPlcWrites()
{
    if (m_plcWrites.isEmpty())
        return;
    // Copied and cleared before the loop, because signals sent on the way may lead to new writes.
    // Those land in the emptied queue and wait for the next flush.
    const QVector<PendingPlcWrite> pending = m_plcWrites;
    m_plcWrites.clear();
    for (const PendingPlcWrite &p : pending) {
        // Each entry is sent and recorded under the channel that queued it. After the loop the
        // channel of the last entry remains set.
        m_currentChannel = p.channel;
        const QVariant old = readTag(p.tag).value;
        if (!m_provider || !m_provider->write(p.tag, p.value)) {
            writeRejected(p.tag, QStringLiteral("write failed"));
            continue;
        }
        m_tagBus.set(p.tag, p.value, QStringLiteral("good"));
        clearWriteError(p.tag);
        // The old value was read before the bus was updated. Writing the same value again still
        // goes to the provider but adds no audit entry, which keeps cyclic scripts from filling
        // the trail.
        if (!old.isValid() || old != p.value)
            audit(QStringLiteral("write"), p.tag, shownValue(p.tag, p.value).toString());
    }
}

// Keeps only the newest entry per tag, so a drag over 10, 11 and 12 leaves one entry with 12.
// User, level and time are those of that last value, not of the flush.
void Engine::queueDragAudit(const QString &tagId, const QString &detail)
{
    AuditRecord record = auditRecordFor(QStringLiteral("write"), tagId, detail);
    bool replaced = false;
    for (AuditRecord &pending : m_pendingDragAudit) {
        if (pending.target == tagId) {
            pending = record;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_pendingDragAudit.append(record);
    m_dragAuditTimer.start();
}

void Engine::flushDragAudit()
{
    if (m_pendingDragAudit.isEmpty())
        return;
    const QVector<AuditRecord> pending = m_pendingDragAudit;
    m_pendingDragAudit.clear();
    // Appends to the history directly, as audit() would call back into this method.
    for (const AuditRecord &record : pending) {
        m_history.appendAudit(record);
        logDebug(QStringLiteral("write %1=%2 (drag)").arg(record.target, record.detail.left(80)));
    }
}

// Takes user, level and channel from the state at the moment of the call, so it must run while
// m_currentChannel is still the writer's.
AuditRecord Engine::auditRecordFor(const QString &action, const QString &target, const QString &detail) const
{
    AuditRecord record;
    record.tsMs = QDateTime::currentMSecsSinceEpoch();
    record.userId = sessionUserId(m_currentChannel);
    record.level = effectiveLevel();
    record.action = action;
    record.target = target;
    record.detail = detail;
    record.channel = m_currentChannel;
    record.source = m_scriptOrigin;
    return record;
}

void Engine::audit(const QString &action, const QString &target, const QString &detail)
{
    // Held drag entries go first, so the trail keeps the order in which things happened.
    flushDragAudit();
    m_history.appendAudit(auditRecordFor(action, target, detail));
}

// A configured alarm bound of zero or less falls back to 200, while 500 stays 500. The audit bound
// is passed on as configured.
void Engine::openHistory()
{
    m_history.open(m_pack.historyFolder);
    // The alarm engine's own bound, so memory, file and database keep the same records.
    m_history.setAlarmCapacity(m_config.maxAlarmHistory > 0 ? m_config.maxAlarmHistory : 200);
    m_history.setAuditCapacity(m_config.logCapacity);
    m_history.persistAudit = m_config.persistLogs;
}

} // namespace Hmi
