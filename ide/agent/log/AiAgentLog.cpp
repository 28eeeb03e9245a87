/*
 * Keeps a debug log, a mutation log and one file of JSON lines per conversation. Requests,
 * responses, tool calls and mutations first have their PIN values replaced; the conversation files
 * and the mutation log are then written at any debug level, the debug log according to it. One
 * State behind one mutex holds the open files and what each conversation has logged so far.
 * Helpers such as openLog expect the lock to be held, while writeDebugEntry and the append
 * functions take it themselves and must be called without it. Files open at their first entry, and
 * again at the next one after shutdown().
 */
#include "AiAgentLog.h"

#include <foundation/files/FileBytes.h>
#include <foundation/log/LogText.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <map>
#include <memory>
#include <utility>

namespace AiAgentLog {
namespace {

constexpr bool debugLogEnabled = true;
constexpr bool thinkingLogEnabled = true;

// 0 nothing, 1 summaries, 2 details, 3 and above full bodies; fixed for the
// process, read once from the environment of whoever chases a problem.
int debugLogLevel()
{
    // A variable that is set but holds no integer reads as 0, which silences the debug log.
    static const int level = qEnvironmentVariableIsSet("QUORVANTIS_AI_LOG_LEVEL")
        ? qEnvironmentVariableIntValue("QUORVANTIS_AI_LOG_LEVEL")
        : 1;
    return level;
}


// 8 << 20 is 8,388,608 bytes. The size is tested before an entry is written, so the last entry of
// a file may carry it past the bound.
constexpr qint64 globalLogBytes = 8 << 20;
constexpr qint64 conversationLogBytes = 4 << 20;

struct LogFile
{
    // Declared before the stream that points to it: members are destroyed in reverse order, so the
    // stream goes while its file still exists.
    std::unique_ptr<QFile> file;
    std::unique_ptr<QTextStream> stream;

    bool isOpen() const { return file && file->isOpen(); }
    void close()
    {
        // The stream holds a plain pointer to the file, so it is flushed and dropped first.
        if (stream)
            stream->flush();
        stream.reset();
        file.reset();
    }
};

// Made at the first use of a conversation's id, which can be before its file is open: logUserTurn
// and the thinking functions keep their state here too.
struct ConversationLog
{
    LogFile log;
    // What this file already holds of the requests: the messages each channel sent last and the tool lists by
    // digest, so that a request is written as what it adds.
    std::map<QString, QJsonArray> sentMessages;
    // Describes the current file alone, so openConversation empties it together with sentMessages
    // when the file is rotated.
    QSet<QString> loggedTools;
    // Numbers the lines of a conversation and runs on through a rotation.
    int seq = 0;
    int turnCounter = 0;
    // Set by logUserTurn and stamped on the entries that follow until the next turn.
    QString turnId;
    // Not empty while a thinking section is open, because thinkingBegin fills in a default name.
    QString thinkingChannel;
    QString thinkingModel;
    // Collects the deltas in memory; thinkingEnd writes them as one text.
    QString thinkingText;
};

struct State
{
    // Guards every field below and is not recursive: a function that locks it again while its
    // caller holds it would hang.
    QMutex mutex;
    LogFile debug;
    LogFile mutation;
    QString conversationLogRoot;
    // A std::map keeps its elements in place when others are added, so a reference to one
    // conversation stays valid under the lock.
    std::map<QString, ConversationLog> conversations;
    // Each log that could not be opened is told once: its reason waits here until the chat takes it.
    QSet<QString> refusedPaths;
    QStringList notices;
};

State &state()
{
    // Built at first use, which C++ makes safe to race from several threads.
    static State s;
    return s;
}

QString baseFolder()
{
    // Looked up at every call, but a log that is open stays with its file; a changed data folder
    // shows only once the log is opened again.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return data.isEmpty() ? QDir::tempPath() : data;
}

// Creates the folder with its parents; every folder made here, and the log
// folder itself, is the owner's alone.
bool makePrivateFolder(const QString &path)
{
    QStringList created;
    // Walks up to the nearest folder that exists and puts each missing one in front, so parents
    // are made before children. With /a present, /a/b/c gives /a/b and then /a/b/c.
    for (QString p = QDir::cleanPath(path); !p.isEmpty() && !QFileInfo::exists(p); p = QFileInfo(p).path()) {
        created.prepend(p);
        // The root is its own parent; without this stop a root that does not exist would keep the
        // loop going forever.
        if (QFileInfo(p).path() == p)
            break;
    }
    for (const QString &folder : qAsConst(created)) {
        if (!makeOwnerOnlyFolder(folder))
            return false;
    }
    // A folder that existed before is not in the list, so it gets its permissions here.
    return makeOwnerOnlyFolder(path);
}

// A log that reached its bound moves to "<name>.1", the older one going, and the next entry begins a new file: each
// log and its older copy stay within about twice the bound.
bool rotatedWhenFull(LogFile &log, const QString &path, qint64 bound)
{
    // Only an open log is measured. A file that is already full when it is opened takes one more
    // entry and moves at the one after.
    if (!log.isOpen() || log.file->size() < bound)
        return false;
    log.close();
    const QString older = path + QStringLiteral(".1");
    // QFile::rename does not replace an existing file, so the older copy has to go first.
    QFile::remove(older);
    QFile::rename(path, older);
    return true;
}

void noteRefusedLog(const QString &path, const QString &reason)
{
    // Changes the state without locking, so the caller must hold the lock.
    State &s = state();
    // Opening is tried anew at each entry; without this check every failed try would add another
    // notice.
    if (s.refusedPaths.contains(path))
        return;
    s.refusedPaths.insert(path);
    s.notices << QCoreApplication::translate("AiAgentLog", "The assistant's log %1 is not written: %2").arg(path, reason);
}

// Under the lock the caller holds.
bool openLog(LogFile &log, const QString &path, qint64 bound = globalLogBytes)
{
    rotatedWhenFull(log, path, bound);
    if (log.isOpen())
        return true;
    const QString folder = QFileInfo(path).path();
    if (!makePrivateFolder(folder)) {
        noteRefusedLog(path, QCoreApplication::translate("AiAgentLog", "its folder %1 cannot be made the owner's alone")
                                 .arg(folder));
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    QString reason;
    // Append keeps the entries of earlier runs.
    if (!openOwnerOnly(*file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, &reason)) {
        noteRefusedLog(path, reason);
        return false;
    }
    // The stream takes the plain pointer before the move; moving the unique_ptr leaves the QFile
    // where it is.
    log.stream = std::make_unique<QTextStream>(file.get());
    log.stream->setCodec("UTF-8");
    log.file = std::move(file);
    return true;
}

QString headerTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// A PIN (or password) the model hands to a tool is never written, also
// where a text holds JSON (escaped once or more).
bool mentionsPin(const QString &text)
{
    // What contains("pin", Qt::CaseInsensitive) finds (no other character folds to these letters), in one plain
    // pass: a model's reply can be megabytes of text.
    const QChar *const c = text.constData();
    // Setting bit 0x20 turns 'P' (0x50) into 'p' (0x70) and leaves 'p' alone. A text shorter than
    // three characters never enters the loop. A chance hit such as "spinning" costs no more than
    // an attempt to parse the text.
    for (int i = 0; i + 2 < text.size(); ++i) {
        if ((c[i].unicode() | 0x20) == 'p' && (c[i + 1].unicode() | 0x20) == 'i' && (c[i + 2].unicode() | 0x20) == 'n')
            return true;
    }
    return false;
}

// Declared ahead because the object and value overloads call each other.
QJsonValue redactPins(const QJsonValue &value);

QJsonObject redactPins(const QJsonObject &object)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The whole key has to match in any case: "PIN" is replaced and "pinned" is not. The value
        // is dropped whatever its type, so a nested object goes as well.
        if (it.key().compare(QLatin1String("pin"), Qt::CaseInsensitive) == 0)
            out.insert(it.key(), QStringLiteral("***"));
        else
            out.insert(it.key(), redactPins(it.value()));
    }
    return out;
}

QJsonValue redactPins(const QJsonValue &value)
{
    if (value.isObject())
        return redactPins(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &element : value.toArray())
            out.append(redactPins(element));
        return out;
    }
    // Text can hold JSON, as the arguments of a tool call do: "{\"pin\":\"1234\"}" becomes
    // "{\"pin\":\"***\"}". Each parse takes off one level of escaping and the recursion handles
    // the next one, since the letters of the key stay readable at any depth.
    if (value.isString() && mentionsPin(value.toString())) {
        const QJsonDocument inner = QJsonDocument::fromJson(value.toString().toUtf8());
        if (inner.isObject())
            return QString::fromUtf8(QJsonDocument(redactPins(inner.object())).toJson(QJsonDocument::Compact));
        if (inner.isArray())
            return QString::fromUtf8(
                QJsonDocument(redactPins(QJsonValue(inner.array())).toArray()).toJson(QJsonDocument::Compact));
    }
    return value;
}

// Whether redactPins would change anything; when not, the body is logged as it is instead of rebuilt, which copies
// every text in it.
bool holdsPins(const QJsonValue &value)
{
    // Has to follow the same branches as redactPins. A case handled only there would go to the
    // logs unredacted, because redactedBody asks this function first.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key().compare(QLatin1String("pin"), Qt::CaseInsensitive) == 0 || holdsPins(it.value()))
                return true;
        }
        return false;
    }
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (holdsPins(element))
                return true;
        }
        return false;
    }
    if (value.isString() && mentionsPin(value.toString())) {
        // A text of JSON that mentions one is written back in compact form.
        const QJsonDocument inner = QJsonDocument::fromJson(value.toString().toUtf8());
        return inner.isObject() || inner.isArray();
    }
    return false;
}

QJsonObject redactedBody(const QJsonObject &body)
{
    // Returning the body as it is costs little, as QJsonObject shares its data until one copy is
    // changed.
    return holdsPins(body) ? redactPins(body) : body;
}

QString redactPinsInText(const QString &text)
{
    if (!mentionsPin(text))
        return text;
    // JSON comes back in compact form, so its spacing may differ from the text handed in: {"pin":
    // 7} is logged as {"pin":"***"}.
    return redactPins(QJsonValue(text)).toString();
}

void writeDebugEntry(const QString &header, const QString &detail)
{
    if (!debugLogEnabled)
        return;
    State &s = state();
    // Held from opening to flushing, so entries from several threads do not mix within the file.
    QMutexLocker lock(&s.mutex);
    if (!openLog(s.debug, debugLogPath()) || !s.debug.isOpen())
        return;
    QTextStream &out = *s.debug.stream;
    out << logText(detail.isEmpty() ? header : header + QLatin1Char('\n') + detail) << "\n---\n";
    // Without the flush the entry would wait in the buffer and be lost if the process crashed.
    out.flush();
}

QString conversationPath(const QString &root, const QString &id)
{
    // With a root and the id c1 the file is <root>/c1/ai_agent_conversation.log; without one it is
    // logs/conversations/c1.log below the base folder.
    if (!root.isEmpty())
        return QDir(root).filePath(id + QStringLiteral("/ai_agent_conversation.log"));
    return baseFolder() + QStringLiteral("/logs/conversations/") + id + QStringLiteral(".log");
}

// The open log of the conversation, under the lock the caller holds; null when it cannot be opened. A file begun
// anew holds whole requests again.
ConversationLog *openConversation(State &s, const QString &id)
{
    // Creates the entry for an id not seen before. It stays when the file cannot be opened, so the
    // turn and thinking state is kept.
    ConversationLog &conversation = s.conversations[id];
    const QString path = conversationPath(s.conversationLogRoot, id);
    // openLog would rotate the file too, but without telling. The new file lacks the earlier
    // messages and tool lists, so later requests must not refer to them.
    if (rotatedWhenFull(conversation.log, path, conversationLogBytes)) {
        conversation.sentMessages.clear();
        conversation.loggedTools.clear();
    }
    return openLog(conversation.log, path, conversationLogBytes) ? &conversation : nullptr;
}

// Needs the lock and an open stream, both of which openConversation's callers have by then. The
// entry is passed by value, so the added fields do not reach the caller's object.
void writeConversationEntry(ConversationLog &conversation, const QString &id, QJsonObject entry)
{
    if (!entry.contains(QStringLiteral("ts")))
        entry.insert(QStringLiteral("ts"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    entry.insert(QStringLiteral("session_id"), id);
    // Counted only when a line is written: an entry whose file could not be opened leaves no gap.
    entry.insert(QStringLiteral("seq"), ++conversation.seq);
    if (!conversation.turnId.isEmpty() && !entry.contains(QStringLiteral("turn_id")))
        entry.insert(QStringLiteral("turn_id"), conversation.turnId);
    QTextStream &out = *conversation.log.stream;
    // Compact JSON escapes line breaks inside texts, so one entry is exactly one line and the file
    // can be read line by line.
    out << QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)) << '\n';
    out.flush();
}

// Takes the lock itself; every conversation line goes through here.
void appendConversationEvent(const QString &id, const QJsonObject &entry)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (ConversationLog *conversation = openConversation(s, id))
        writeConversationEntry(*conversation, id, entry);
}

// A request as what it adds to the file: the messages after those its channel sent before (all of them when the
// history was rewritten), and its tools once per list, named by their digest afterwards. A request carries the whole
// conversation so far; written whole, the log would grow with the square of the conversation.
void appendRequestEvent(const QString &id, QJsonObject entry, QJsonObject body)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    ConversationLog *conversation = openConversation(s, id);
    if (!conversation)
        return;
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    // Each channel has a history of its own; compared with another channel's messages, nearly
    // every request would look rewritten. A new channel starts with an empty array, so its first
    // request is written whole.
    QJsonArray &sent = conversation->sentMessages[entry.value(QStringLiteral("channel")).toString()];
    int from = 0;
    // Counts the messages at the start that equal those sent before. After [A, B] the request [A,
    // B, C] gives from = 2, so the line holds only C with messages_total 3 and messages_from 2.
    while (from < sent.size() && from < messages.size() && sent.at(from) == messages.at(from))
        ++from;
    // Stopped short of the earlier list, so a message was changed or removed: after [A, B] the
    // request [A, X, C] stops at 1 and is written whole.
    if (from < sent.size())
        from = 0;
    if (body.contains(QStringLiteral("messages"))) {
        QJsonArray added;
        for (int i = from; i < messages.size(); ++i)
            added.append(messages.at(i));
        body.insert(QStringLiteral("messages"), added);
        entry.insert(QStringLiteral("messages_total"), messages.size());
        // A line without messages_from therefore holds its messages from the first one on.
        if (from > 0)
            entry.insert(QStringLiteral("messages_from"), from);
    }
    // Also set when the request has no messages, after which the channel's next request is written
    // whole.
    sent = messages;
    const QJsonArray tools = body.value(QStringLiteral("tools")).toArray();
    if (!tools.isEmpty()) {
        // Equal lists give equal digests because QJsonObject keeps its keys sorted. The first
        // request with a list holds both the list and its digest, a later one in the same file the
        // digest alone.
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(QJsonDocument(tools).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256).toHex());
        entry.insert(QStringLiteral("tools_sha256"), digest);
        if (conversation->loggedTools.contains(digest))
            body.remove(QStringLiteral("tools"));
        else
            conversation->loggedTools.insert(digest);
    }
    entry.insert(QStringLiteral("body"), body);
    writeConversationEntry(*conversation, id, entry);
}

QString indented(const QJsonValue &value)
{
    // A plain value has no document form here and would print as an empty object, which is why
    // formatMutationArgs wraps a bool or a number in an object first.
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
}

QString roleSummary(const QJsonArray &messages)
{
    int system = 0, user = 0, assistant = 0, tool = 0, other = 0;
    for (const QJsonValue &value : messages) {
        // An element that is no object is in the total but under no role: a system message, a user
        // message and a bare number give system=1 user=1 other=0 total=3.
        if (!value.isObject())
            continue;
        const QString role = value.toObject().value(QStringLiteral("role")).toString().trimmed().toLower();
        if (role == QLatin1String("system"))
            ++system;
        else if (role == QLatin1String("user"))
            ++user;
        else if (role == QLatin1String("assistant"))
            ++assistant;
        else if (role == QLatin1String("tool"))
            ++tool;
        else
            ++other;
    }
    return QStringLiteral("system=%1 user=%2 assistant=%3 tool=%4 other=%5 total=%6")
        .arg(system).arg(user).arg(assistant).arg(tool).arg(other).arg(messages.size());
}

QString functionName(const QJsonValue &call)
{
    // Tool definitions and tool calls both keep the name under "function", so one reader serves
    // both. A missing level yields an empty name.
    return call.toObject().value(QStringLiteral("function")).toObject().value(QStringLiteral("name")).toString().trimmed();
}

QString toolSummary(const QJsonArray &tools)
{
    QStringList names;
    for (const QJsonValue &tool : tools) {
        // The count shown is that of the named tools: two of them read as "2 [Read, Write]", and
        // an unnamed one is neither listed nor counted.
        if (tool.isObject() && !functionName(tool).isEmpty())
            names.append(functionName(tool));
    }
    if (names.isEmpty())
        return QStringLiteral("(none)");
    return QStringLiteral("%1 [%2]").arg(names.size()).arg(names.join(QStringLiteral(", ")));
}

QString messagePreview(const QJsonObject &message, int maxLength)
{
    const QString role = message.value(QStringLiteral("role")).toString().trimmed().toLower();
    const QString content = message.value(QStringLiteral("content")).toString();
    const QJsonArray calls = message.value(QStringLiteral("tool_calls")).toArray();
    // A message that calls tools is known by the names it calls. Its text comes after them at half
    // the length, 150 characters for a limit of 300.
    if (role == QLatin1String("assistant") && !calls.isEmpty()) {
        QStringList names;
        for (const QJsonValue &call : calls) {
            if (!functionName(call).isEmpty())
                names.append(functionName(call));
        }
        QString text = QStringLiteral("[tool_calls: %1]").arg(names.join(QStringLiteral(", ")));
        if (!content.trimmed().isEmpty())
            text += QStringLiteral(" content: ") + oneLine(content, maxLength / 2);
        return text;
    }
    if (role == QLatin1String("tool"))
        return QStringLiteral("tool_call_id=%1 | %2")
            .arg(message.value(QStringLiteral("tool_call_id")).toString().trimmed(), oneLine(content, maxLength));
    return oneLine(content, maxLength);
}

QString messagesDump(const QJsonArray &messages, int maxLength, bool withFullToolResults)
{
    QStringList lines{QStringLiteral("[messages] %1").arg(roleSummary(messages))};
    QStringList toolResults;
    for (int i = 0; i < messages.size(); ++i) {
        // Skipped without renumbering: the # in the dump remains the position in the request's own
        // array.
        if (!messages.at(i).isObject())
            continue;
        const QJsonObject message = messages.at(i).toObject();
        const QString role = message.value(QStringLiteral("role")).toString().trimmed();
        const QString content = message.value(QStringLiteral("content")).toString();
        lines.append(QStringLiteral("#%1 %2 (%3 chars): %4")
                         .arg(i).arg(role).arg(content.size()).arg(messagePreview(message, maxLength)));
        // Full results are gathered apart and placed after the list, so the one-line previews stay
        // together.
        if (withFullToolResults && role.compare(QLatin1String("tool"), Qt::CaseInsensitive) == 0) {
            const QString id = message.value(QStringLiteral("tool_call_id")).toString().trimmed();
            toolResults.append(QStringLiteral("#%1 tool_call_id=%2 (%3 chars):\n%4")
                                   .arg(i).arg(id.isEmpty() ? QStringLiteral("(none)") : id).arg(content.size()).arg(content));
        }
    }
    if (!toolResults.isEmpty())
        lines << QString() << QStringLiteral("[tool results — full]") << toolResults;
    return lines.join(QLatin1Char('\n'));
}

QString assistantPreview(const QJsonObject &body, int maxLength)
{
    const QJsonArray choices = body.value(QStringLiteral("choices")).toArray();
    // A body with no choices, such as an error reply, has no preview.
    if (choices.isEmpty() || !choices.first().isObject())
        return QString();
    const QJsonObject message = choices.first().toObject().value(QStringLiteral("message")).toObject();
    const QString content = message.value(QStringLiteral("content")).toString().trimmed();
    // Text wins over tool calls; the calls are shown only when the message has none.
    if (!content.isEmpty())
        return oneLine(content, maxLength);
    QStringList calls;
    for (const QJsonValue &call : message.value(QStringLiteral("tool_calls")).toArray()) {
        if (!call.isObject())
            continue;
        const QJsonObject function = call.toObject().value(QStringLiteral("function")).toObject();
        // Arguments are cut to 200 characters per call, so one long call does not crowd out the
        // names of the others before the whole line is cut to maxLength.
        calls.append(QStringLiteral("%1(%2)").arg(function.value(QStringLiteral("name")).toString().trimmed(),
                                                  oneLine(function.value(QStringLiteral("arguments")).toString(), 200)));
    }
    if (calls.isEmpty())
        return QString();
    return QStringLiteral("[tool_calls] ") + oneLine(calls.join(QStringLiteral("; ")), maxLength);
}

QString purposeOf(const QString &meta)
{
    const QString text = meta.trimmed();
    int from = 0;
    while ((from = text.indexOf(QLatin1String("purpose="), from, Qt::CaseInsensitive)) >= 0) {
        // Counts only at the start or after a blank. In "repurpose=x purpose=title" the first hit
        // sits inside a word and is passed over, and the result is "title".
        if (from == 0 || text.at(from - 1).isSpace()) {
            // 8 is the length of "purpose=".
            const int start = from + 8;
            int end = start;
            while (end < text.size() && !text.at(end).isSpace())
                ++end;
            return text.mid(start, end - start).trimmed();
        }
        from += 8;
    }
    return QString();
}

// The defaults stand for plain text: a success without an object. isObject tells the caller
// whether to log the parsed object or the raw text.
struct ToolResult
{
    bool ok = true;
    QString error;
    QJsonObject object;
    bool isObject = false;
};

ToolResult parseToolResult(const QString &result)
{
    ToolResult r;
    const QString text = result.trimmed();
    // Tested before any parsing, since this form is not JSON; the whole text becomes the error.
    if (text.startsWith(QLatin1String("tool_error:"))) {
        r.ok = false;
        r.error = text;
        return r;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // Plain text, an array and an empty result all count as success with no object.
    if (text.isEmpty() || parseError.error != QJsonParseError::NoError || !doc.isObject())
        return r;
    r.isObject = true;
    r.object = doc.object();
    // A missing "ok" counts as true. The checks after it can only turn success into failure:
    // {"ok":true,"error":"no such file"} ends as a failure.
    r.ok = r.object.value(QStringLiteral("ok")).toBool(true);
    if (r.object.contains(QStringLiteral("success")) && !r.object.value(QStringLiteral("success")).toBool())
        r.ok = false;
    r.error = r.object.value(QStringLiteral("error")).toString().trimmed();
    if (!r.error.isEmpty())
        r.ok = false;
    // A failure without an error text borrows the message: {"success":false,"message":"busy"}
    // gives "busy".
    if (!r.ok && r.error.isEmpty())
        r.error = r.object.value(QStringLiteral("message")).toString().trimmed();
    return r;
}

QString formatMutationArgs(const QString &toolName, const QString &arguments)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(arguments.trimmed().toUtf8(), &parseError);
    // Arguments that do not parse are still logged, as the text that came in.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return QStringLiteral("[arguments — raw]\n%1").arg(arguments);
    const QJsonObject args = doc.object();
    QStringList blocks;
    const QString path = args.value(QStringLiteral("path")).toString();
    if (!path.isEmpty())
        blocks.append(QStringLiteral("[path]\n%1").arg(path));
    const QString tool = toolName.trimmed();
    // Long texts get blocks of their own with real line breaks, which the JSON at the end shows
    // only as escapes.
    if (tool.compare(QLatin1String("Write"), Qt::CaseInsensitive) == 0
        || tool.compare(QLatin1String("Upsert"), Qt::CaseInsensitive) == 0) {
        const QJsonValue content = args.value(QStringLiteral("content"));
        if (content.isString())
            blocks.append(QStringLiteral("[content]\n%1").arg(content.toString()));
        else if (content.isArray() || content.isObject())
            blocks.append(QStringLiteral("[content — json]\n%1").arg(indented(content)));
        else if (content.isBool() || content.isDouble())
            blocks.append(QStringLiteral("[content — json]\n%1").arg(indented(QJsonObject{{QStringLiteral("value"), content}})));
    } else if (tool.compare(QLatin1String("StrReplace"), Qt::CaseInsensitive) == 0) {
        const QString network = args.value(QStringLiteral("network")).toString();
        if (!network.isEmpty())
            blocks.append(QStringLiteral("[network]\n%1").arg(network));
        if (args.contains(QStringLiteral("line")))
            blocks.append(QStringLiteral("[line]\n%1").arg(args.value(QStringLiteral("line")).toInt()));
        for (const char *key : {"old_string", "new_string"}) {
            // Tests for the key and not for a text, so an empty new_string, which deletes the old
            // one, still shows its block.
            if (args.contains(QLatin1String(key)))
                blocks.append(QStringLiteral("[%1]\n%2").arg(QLatin1String(key), args.value(QLatin1String(key)).toString()));
        }
    }
    // Added for every tool, so one without a branch above is still logged with all its arguments.
    blocks.append(QStringLiteral("[arguments — full json]\n%1").arg(indented(args)));
    return blocks.join(QStringLiteral("\n\n"));
}

bool blank(const QString &conversationId)
{
    return conversationId.trimmed().isEmpty();
}

} // namespace

void lifecycle(const QString &event, const QString &detail)
{
    // A negative level is off as well.
    if (debugLogLevel() <= 0)
        return;
    writeDebugEntry(QStringLiteral("[AI-Agent][%1][Lifecycle][%2]").arg(headerTime(), event), detail);
}

void loop(const QString &event, const QString &detail)
{
    const int level = debugLogLevel();
    if (level <= 0)
        return;
    // Level 1 keeps only these three events and level 2 drops only the three hook events below. So
    // "hook/after_tool" appears from level 3 on, and an event named in neither list from level 2
    // on.
    if (level == 1 && event != QLatin1String("telemetry") && event != QLatin1String("mutation_gate_deny")
        && event != QLatin1String("pou_compile_gate"))
        return;
    if (level == 2
        && (event == QLatin1String("hook/before_tool") || event == QLatin1String("hook/after_tool")
            || event == QLatin1String("hook/turn_ended")))
        return;
    writeDebugEntry(QStringLiteral("[AI-Agent][%1][Loop][%2]").arg(headerTime(), event), detail);
}

void logUserTurn(const QString &conversationId, const QString &text)
{
    if (blank(conversationId))
        return;
    const QString id = conversationId.trimmed();
    {
        // The braces release the lock before appendConversationEvent takes it again; holding on to
        // it would hang the thread.
        State &s = state();
        QMutexLocker lock(&s.mutex);
        ConversationLog &conversation = s.conversations[id];
        // Set before the entry is written, so the user_turn line already carries its own turn: t1
        // for the first, then t2.
        conversation.turnId = QStringLiteral("t%1").arg(++conversation.turnCounter);
    }
    QJsonObject entry{{QStringLiteral("type"), QStringLiteral("user_turn")}};
    if (!text.trimmed().isEmpty())
        entry.insert(QStringLiteral("user_preview"), text.trimmed());
    appendConversationEvent(id, entry);
}

void thinkingBegin(const QString &conversationId, const QString &channel, const QString &model)
{
    if (!thinkingLogEnabled || blank(conversationId))
        return;
    const QString id = conversationId.trimmed();
    // The default keeps the channel from being empty, which thinkingEnd would read as no section
    // begun.
    const QString ch = channel.trimmed().isEmpty() ? QStringLiteral("LLM") : channel.trimmed();
    const QString m = model.trimmed().isEmpty() ? QStringLiteral("(unknown)") : model.trimmed();
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        ConversationLog &conversation = s.conversations[id];
        conversation.thinkingChannel = ch;
        conversation.thinkingModel = m;
        // Drops the text of an earlier section that never reached its end.
        conversation.thinkingText.clear();
    }
    appendConversationEvent(id, {{QStringLiteral("type"), QStringLiteral("thinking_begin")},
                                 {QStringLiteral("channel"), ch},
                                 {QStringLiteral("model"), m}});
}

void thinkingDelta(const QString &conversationId, const QString &delta)
{
    if (!thinkingLogEnabled || blank(conversationId) || delta.isEmpty())
        return;
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // Nothing is written per delta. Text that arrives without a begin is collected too and is
    // logged at the end without a channel.
    s.conversations[conversationId.trimmed()].thinkingText += delta;
}

void thinkingEnd(const QString &conversationId, const QString &fullText)
{
    if (!thinkingLogEnabled || blank(conversationId))
        return;
    const QString id = conversationId.trimmed();
    QString text, channel, model;
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        ConversationLog &conversation = s.conversations[id];
        text = conversation.thinkingText;
        // The longer text wins: with 120 characters collected and a full text of 300 the full one
        // is logged, while an empty or shorter one leaves the collected text in place.
        if (!fullText.isEmpty() && fullText.size() > text.size())
            text = fullText;
        channel = conversation.thinkingChannel;
        model = conversation.thinkingModel;
        // Nothing was begun and nothing was said, so no line is written; a repeated end without a
        // text stops here.
        if (text.isEmpty() && channel.isEmpty())
            return;
        // Cleared under the same lock that read them, so the section cannot be written twice.
        conversation.thinkingChannel.clear();
        conversation.thinkingModel.clear();
        conversation.thinkingText.clear();
    }
    QJsonObject entry{{QStringLiteral("type"), QStringLiteral("thinking_end")}};
    if (!channel.isEmpty())
        entry.insert(QStringLiteral("channel"), channel);
    if (!model.isEmpty())
        entry.insert(QStringLiteral("model"), model);
    if (!text.isEmpty())
        entry.insert(QStringLiteral("full"), text);
    appendConversationEvent(id, entry);
}

void logRequest(const QString &channel, const QString &url, const QJsonObject &requestBody, const QString &meta,
                const QString &conversationId)
{
    // Done before either log is written, so the messages remembered for the next comparison are
    // redacted ones as well.
    const QJsonObject body = redactedBody(requestBody);
    if (!blank(conversationId)) {
        QJsonObject entry{{QStringLiteral("type"), QStringLiteral("request")},
                          {QStringLiteral("channel"), channel},
                          {QStringLiteral("url"), url}};
        const QString purpose = purposeOf(meta);
        if (!purpose.isEmpty())
            entry.insert(QStringLiteral("purpose"), purpose);
        if (!meta.trimmed().isEmpty())
            entry.insert(QStringLiteral("meta"), meta.trimmed());
        // Comes before the level check: the conversation file gets its line also when the debug
        // log is off.
        appendRequestEvent(conversationId.trimmed(), entry, body);
    }
    const int level = debugLogLevel();
    if (level <= 0)
        return;
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    const QJsonValue choice = body.value(QStringLiteral("tool_choice"));
    QString header = QStringLiteral("[AI-Agent][%1][%2][request] POST %3").arg(headerTime(), channel, url);
    // Passing the four texts to one arg() call fills all places in one pass, so a percent sign in
    // a model or tool name is not taken for a place.
    header += QStringLiteral("\n  model=%1 | %2 | tools=%3 | tool_choice=%4")
                  .arg(body.value(QStringLiteral("model")).toString(), roleSummary(messages),
                       toolSummary(body.value(QStringLiteral("tools")).toArray()),
                       choice.isString() && !choice.toString().isEmpty() ? choice.toString() : QStringLiteral("(default)"));
    if (!meta.isEmpty())
        header += QStringLiteral("\n  %1").arg(meta);
    QString detail;
    // Level 1 stays with the header. Level 2 adds a line per message, and level 3 also the full
    // tool results and the body.
    if (level == 2)
        detail = messagesDump(messages, 300, false);
    else if (level >= 3)
        detail = messagesDump(messages, 300, true) + QStringLiteral("\n\n[full request body]\n") + indented(body);
    writeDebugEntry(header, detail);
}

void logResponse(const QString &channel, bool success, const QJsonObject &responseBody, const QString &meta,
                 const QString &conversationId)
{
    const QJsonObject body = redactedBody(responseBody);
    const QJsonObject usage = body.value(QStringLiteral("usage")).toObject();
    if (!blank(conversationId)) {
        QJsonObject entry{{QStringLiteral("type"), QStringLiteral("response")},
                          {QStringLiteral("channel"), channel},
                          {QStringLiteral("success"), success},
                          {QStringLiteral("body"), body}};
        if (!meta.trimmed().isEmpty())
            entry.insert(QStringLiteral("meta"), meta.trimmed());
        // Repeated beside the body, so token counts can be read without searching the reply.
        if (!usage.isEmpty())
            entry.insert(QStringLiteral("usage"), usage);
        appendConversationEvent(conversationId.trimmed(), entry);
    }
    const int level = debugLogLevel();
    if (level <= 0)
        return;
    QString header = QStringLiteral("[AI-Agent][%1][%2][response][success=%3]")
                         .arg(headerTime(), channel, success ? QStringLiteral("true") : QStringLiteral("false"));
    if (!meta.isEmpty())
        header += QStringLiteral("\n  %1").arg(meta);
    const QString preview = assistantPreview(body, 800);
    QString detail;
    // A failed reply without choices has no preview, and at this level its entry is then the
    // header alone.
    if (level == 1) {
        if (!preview.isEmpty())
            detail = QStringLiteral("[assistant preview]\n%1").arg(preview);
    } else {
        if (!preview.isEmpty())
            detail = QStringLiteral("[assistant preview]\n%1\n\n").arg(preview);
        if (!usage.isEmpty())
            detail += QStringLiteral("[usage] prompt=%1 completion=%2 total=%3\n\n")
                          .arg(usage.value(QStringLiteral("prompt_tokens")).toInt())
                          .arg(usage.value(QStringLiteral("completion_tokens")).toInt())
                          .arg(usage.value(QStringLiteral("total_tokens")).toInt());
        // The redacted body is printed, not the one passed in.
        if (level >= 3)
            detail += QStringLiteral("[full response body]\n") + indented(body);
    }
    writeDebugEntry(header, detail);
}

void logToolCall(const QString &name, const QString &rawArguments, const QString &rawResult, qint64 elapsedMs,
                 const QString &callId, const QString &note, const QString &conversationId)
{
    const QString arguments = redactPinsInText(rawArguments);
    const QString result = redactPinsInText(rawResult);
    if (!blank(conversationId)) {
        // Reads the redacted text, so the error and the object taken from it are redacted as well.
        const ToolResult read = parseToolResult(result);
        QJsonObject entry{{QStringLiteral("type"), QStringLiteral("tool")},
                          {QStringLiteral("name"), name},
                          {QStringLiteral("ok"), read.ok}};
        if (!callId.trimmed().isEmpty())
            entry.insert(QStringLiteral("call_id"), callId.trimmed());
        // A negative time is left out, here and in the debug header; 0 ms is a valid time and is
        // kept.
        if (elapsedMs >= 0)
            entry.insert(QStringLiteral("elapsed_ms"), elapsedMs);
        if (!note.trimmed().isEmpty())
            entry.insert(QStringLiteral("note"), note.trimmed());
        if (!read.error.isEmpty())
            entry.insert(QStringLiteral("error"), read.error);
        // Anything but an object with members goes to args_raw as text. That includes "{}", which
        // parses but is empty.
        const QJsonObject args = QJsonDocument::fromJson(arguments.toUtf8()).object();
        if (!args.isEmpty())
            entry.insert(QStringLiteral("args"), args);
        else if (!arguments.trimmed().isEmpty())
            entry.insert(QStringLiteral("args_raw"), arguments);
        if (read.isObject)
            entry.insert(QStringLiteral("result"), read.object);
        else if (!result.isEmpty())
            entry.insert(QStringLiteral("result_raw"), result);
        appendConversationEvent(conversationId.trimmed(), entry);
    }
    const int level = debugLogLevel();
    if (level <= 0)
        return;
    QString header = QStringLiteral("[AI-Agent][%1][Tool][%2]").arg(headerTime(), name);
    if (elapsedMs >= 0)
        header += QStringLiteral(" (%1 ms)").arg(elapsedMs);
    if (!callId.trimmed().isEmpty())
        header += QStringLiteral(" call_id=%1").arg(callId.trimmed());
    if (!note.trimmed().isEmpty())
        header += QStringLiteral(" [%1]").arg(note.trimmed());
    // Level 1 shows the result on one line of at most 300 characters and an ellipsis; higher
    // levels show arguments and result in full.
    const QString detail = level == 1
        ? QStringLiteral("result: %1").arg(oneLine(result, 300))
        : QStringLiteral("[arguments]\n%1\n\n[result] (%2 chars)\n%3").arg(arguments).arg(result.size()).arg(result);
    writeDebugEntry(header, detail);
}

void logMutation(const QString &toolName, const QString &rawArguments, const QString &result, const QString &callId)
{
    const QString arguments = redactPinsInText(rawArguments);
    QString header = QStringLiteral("[AI-Agent][%1][Mutation][%2]").arg(headerTime(), toolName.trimmed());
    if (!callId.trimmed().isEmpty())
        header += QStringLiteral(" call_id=%1").arg(callId.trimmed());
    // Built before the lock is taken, so other threads wait only for the write itself. No debug
    // level is asked: a mutation is logged even at level 0.
    const QString body = formatMutationArgs(toolName, arguments) + QStringLiteral("\n\n[result]\n%1").arg(redactPinsInText(result));
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (!openLog(s.mutation, mutationLogPath()))
        return;
    QTextStream &out = *s.mutation.stream;
    out << logText(header + QLatin1Char('\n') + body) << "\n---\n";
    out.flush();
}

void setConversationLogRoot(const QString &folder)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // Conversations that are open keep their files, so shutdown() has to come first for the new
    // folder to apply to them. An empty folder brings back the place under the base folder.
    s.conversationLogRoot = folder.trimmed();
}

QString debugLogPath()
{
    // Takes no lock, since writeDebugEntry calls it while holding one.
    return baseFolder() + QStringLiteral("/logs/ai_agent_debug.log");
}

QString mutationLogPath()
{
    return baseFolder() + QStringLiteral("/logs/llm_mutation.log");
}

void shutdown()
{
    // Not final: the next entry opens its file again and appends to it.
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.debug.close();
    for (auto &conversation : s.conversations) {
        conversation.second.log.close();
        conversation.second.thinkingText.clear();
    }
    // Turn numbers, line numbers and the remembered messages go too, so the next request is
    // written whole even though its file is continued.
    s.conversations.clear();
    s.mutation.close();
    // A log that still cannot be opened is reported once more after this.
    s.refusedPaths.clear();
    s.notices.clear();
}

QStringList takeNotices()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // Takes and empties the list under one lock, so each notice is handed out once, even to two
    // callers at the same time.
    return std::exchange(s.notices, QStringList());
}

namespace {

// Line breaks written out and runs of blanks made one: the same on a prefix of a text as on the text's start.
QString collapsedLine(const QString &text)
{
    QString line = text;
    // Goes first so that a "\r\n" becomes blanks around a single written-out \n; the loop below
    // then joins the blanks.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QStringLiteral(" \\n "));
    // One pass joins blanks in pairs, so longer runs need several: five become three, then two,
    // then one.
    while (line.contains(QLatin1String("  ")))
        line.replace(QLatin1String("  "), QLatin1String(" "));
    return line;
}

} // namespace

// A maxLength of 0 or less means no limit. The ellipsis comes on top of the limit, so a cut line
// has maxLength + 1 characters.
QString oneLine(const QString &text, int maxLength)
{
    // A long text is first read through a prefix: once something other than a blank follows the shown part, the
    // rest of the text changes nothing, and a model's reply can be megabytes.
    if (maxLength > 0 && text.size() / 4 > maxLength + 16) {
        // With a limit of 300 this path begins at 1268 characters and reads the first 1264, so the
        // prefix is shorter than the text.
        const QString head = collapsedLine(text.left(4 * maxLength + 64));
        // Skips the leading blanks that trimmed() removes on the full path, so both paths cut at
        // the same place.
        int start = 0;
        while (start < head.size() && head.at(start).isSpace())
            ++start;
        // A character other than a blank past the limit proves that the trimmed line is too long.
        // If only blanks follow, the text may still fit, and the full path decides.
        for (int i = start + maxLength; i < head.size() - 1; ++i) {
            if (!head.at(i).isSpace())
                return head.mid(start, maxLength) + QChar(0x2026);
        }
    }
    QString line = collapsedLine(text).trimmed();
    if (maxLength > 0 && line.size() > maxLength)
        line = line.left(maxLength) + QChar(0x2026);
    return line;
}

} // namespace AiAgentLog
