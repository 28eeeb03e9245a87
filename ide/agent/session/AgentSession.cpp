/*
 * Holds one chat's messages and metadata in memory and keeps a reduced copy of them in a JSON
 * file. Changes that matter to the file call requestAutoSave, which gathers a burst of them into
 * one queued write of a snapshot; save, waitForAutoSave and the destructor are the direct ways to
 * the file. Loading goes through the journal reader, checks the turn numbers and the id, and then
 * fills the members. User turns are numbered upwards, and the next number and a lazily built index
 * from turn to message position must stay in step with the message list.
 */
#include "AgentSession.h"

#include "ChartSessionBackup.h"
#include "SessionJournal.h"

#include <agent/log/AiAgentLog.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString roleKey = QStringLiteral("role");
const QString userTurnKey = QStringLiteral("user_turn");

// A missing role gives an empty string, which matches no role a caller asks for.
QString roleOf(const QJsonObject &message)
{
    return message.value(roleKey).toString().trimmed();
}

// The calls of an assistant message the file keeps: what the user saw.
QJsonArray keptCalls(const QJsonArray &calls)
{
    QJsonArray kept;
    for (const QJsonValue &value : calls) {
        const QJsonObject call = value.toObject();
        const QJsonObject function = call.value(QStringLiteral("function")).toObject();
        // A live call has its name and arguments under "function", while a call read back from the
        // file has them at the top level. Accepting both lets a loaded chat be saved again without
        // losing its calls.
        const QJsonObject &source = function.isEmpty() ? call : function;
        const QString name = source.value(QStringLiteral("name")).toString().trimmed();
        if (name != QLatin1String("speak") && name != QLatin1String("finish") && name != QLatin1String("ask_user"))
            continue;
        // Blank arguments are stored as an empty object, so the text in the file can still be
        // parsed as JSON.
        const QString arguments = source.value(QStringLiteral("arguments")).toString();
        kept.append(QJsonObject{{QStringLiteral("name"), name},
                                {QStringLiteral("arguments"), arguments.trimmed().isEmpty() ? QStringLiteral("{}") : arguments}});
    }
    return kept;
}

} // namespace

AgentSession::AgentSession(QObject *parent)
    : QObject(parent)
{
    connect(&m_writer, &SessionFileWriter::written, this, &AgentSession::autoSaved);
    // Passing this as the context object ends the connection with the session, so the lambda
    // cannot run on a destroyed one.
    connect(&m_writer, &SessionFileWriter::failed, this, [this](const QString &path, const QString &error) {
        AiAgentLog::lifecycle(QStringLiteral("session_autosave_failed"),
                              QStringLiteral("session=%1\nfile=%2\nerror=%3").arg(m_id, path, error));
        emit autoSaveFailed(path, error);
    });
}

AgentSession::~AgentSession()
{
    // What the chat still holds is written, and at its close the file takes in its journal.
    if (!m_autoSave || m_storageFile.trimmed().isEmpty())
        return;
    // Writes under way are finished first, so that holdsJournal is asked about their outcome. A
    // save still queued has to be made here, because Qt drops queued calls to an object that is
    // being destroyed.
    m_writer.waitForDone();
    if (m_autoSaveQueued || m_writer.holdsJournal())
        m_writer.write(m_storageFile.trimmed(), [content = fileContent()] { return toJson(content); }, true);
}

void AgentSession::setStorageFile(const QString &path)
{
    m_storageFile = QDir::toNativeSeparators(path.trimmed());
}

// A blank name is ignored and the present model stays, which also covers a file without a model.
void AgentSession::setModel(const QString &model)
{
    if (!model.trimmed().isEmpty())
        m_model = model.trimmed();
}

void AgentSession::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    // The field is set before the signal, so a slot that asks the session sees the new state.
    m_busy = busy;
    emit busyChanged(busy);
}

void AgentSession::setLatestOutcomeReport(const QJsonObject &report)
{
    m_latestOutcomeReport = report;
    requestAutoSave();
}

void AgentSession::setLatestDiagnosisReport(const QJsonObject &report)
{
    m_latestDiagnosisReport = report;
    requestAutoSave();
}

void AgentSession::requestAutoSave()
{
    // The flag is exchanged last, so it is not set when autosave is off or there is no file. While
    // it is set, further requests return here: three messages appended in one event handler lead
    // to one write.
    if (!m_autoSave || m_storageFile.trimmed().isEmpty() || std::exchange(m_autoSaveQueued, true))
        return;
    QMetaObject::invokeMethod(this, &AgentSession::startAutoSave, Qt::QueuedConnection);
}

void AgentSession::startAutoSave()
{
    // Clearing the flag first lets a change made after this point queue a new save. It also makes
    // a leftover queued call harmless when waitForAutoSave has already done the work.
    if (!std::exchange(m_autoSaveQueued, false) || m_storageFile.trimmed().isEmpty())
        return;
    // The content is copied here, as the lambda is created, and the lambda does not hold the
    // session. The JSON can then be built later without seeing half of a newer change.
    m_writer.write(m_storageFile.trimmed(), [content = fileContent()] { return toJson(content); });
}

// Starts a queued save at once instead of waiting for the event loop, then blocks until the writer
// is done. With nothing queued it just waits.
void AgentSession::waitForAutoSave()
{
    startAutoSave();
    m_writer.waitForDone();
}

bool AgentSession::isUserMessage(const QJsonObject &message)
{
    return roleOf(message).compare(QLatin1String("user"), Qt::CaseInsensitive) == 0;
}

namespace {

// The most turns a chat holds, with room for the next one's number.
constexpr double kMaxUserTurn = 1e9;

// A stored turn number, as a number or as numeric text; false for anything else.
bool storedNumber(const QJsonValue &turn, double *number)
{
    // On failure the number is left at 0 or whatever the text conversion gave, so callers have to
    // look at the result first.
    bool ok = turn.isDouble();
    *number = ok ? turn.toDouble() : turn.toString().trimmed().toDouble(&ok);
    return ok;
}

// Text such as "inf" also converts to a double, and casting a value outside int's range is
// undefined. The limit of 1e9 lies well below int's 2147483647, so turn + 1 fits as well.
bool inRange(double number)
{
    return std::isfinite(number) && std::abs(number) <= kMaxUserTurn;
}

// Whether a stored message's turn number, where it has one, is one the chat can hold.
bool turnInRange(const QJsonValue &message)
{
    // A message without a number passes, and so does text that is no number, such as "abc"; a
    // stored 2e9 does not.
    double number = 0;
    return !storedNumber(message.toObject().value(userTurnKey), &number) || inRange(number);
}

} // namespace

// Tells a missing number from a useless one: -1 when the field is absent or neither number nor
// text, 0 when it is there but unreadable or out of range. renumberUserTurns relies on this and
// fills in the missing ones. A fraction is cut off, so 3.9 counts as turn 3.
int AgentSession::userTurnOf(const QJsonObject &message)
{
    const QJsonValue turn = message.value(userTurnKey);
    if (!turn.isDouble() && !turn.isString())
        return -1;
    double number = 0;
    return storedNumber(turn, &number) && inRange(number) ? int(number) : 0;
}

void AgentSession::appendUserMessage(const QString &content, const QJsonObject &extras)
{
    QJsonObject fields = extras;
    // An id given by the caller is kept; otherwise a new one is made, so that the message can be
    // found again by isLastUserBackup.
    if (fields.value(QStringLiteral("user_backup_id")).toString().trimmed().isEmpty())
        fields.insert(QStringLiteral("user_backup_id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    // A usable number in the extras wins over the session's own count. With 4 as the next number
    // and 7 in the extras, the message becomes turn 7 and the next one 8; with 2 in the extras the
    // next stays 4.
    int turn = userTurnOf(fields);
    if (turn < 1) {
        turn = m_nextUserTurn;
        fields.insert(userTurnKey, turn);
    }
    QJsonObject message{{roleKey, QStringLiteral("user")}, {QStringLiteral("content"), content}};
    // The extras are laid over role and content, so a field of the same name replaces the one set
    // above.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        message.insert(it.key(), it.value());
    // This must run before the append, while the size is still the position the message will get.
    // A turn already in the index keeps its first position, as it does when the index is rebuilt.
    if (m_userTurnIndexValid && !m_userTurnIndex.contains(turn))
        m_userTurnIndex.insert(turn, m_messages.size());
    m_messages.append(message);
    m_nextUserTurn = qMax(m_nextUserTurn, turn + 1);
    requestAutoSave();
}

void AgentSession::appendAssistantMessage(const QString &content, const QJsonArray &toolCalls, const QString &reasoning)
{
    QJsonObject message{{roleKey, QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    // With tool calls the reasoning field is written even when it is empty; without them it is
    // added when it has text.
    if (!toolCalls.isEmpty()) {
        message.insert(QStringLiteral("reasoning_content"), reasoning);
        message.insert(QStringLiteral("tool_calls"), toolCalls);
    } else if (!reasoning.trimmed().isEmpty()) {
        message.insert(QStringLiteral("reasoning_content"), reasoning);
    }
    m_messages.append(message);
    requestAutoSave();
}

void AgentSession::appendAssistantText(const QString &content)
{
    m_messages.append(QJsonObject{{roleKey, QStringLiteral("assistant")}, {QStringLiteral("content"), content}});
    requestAutoSave();
}

// No save is requested, because toJson leaves tool messages out and the file would not change.
void AgentSession::appendToolMessage(const QString &toolCallId, const QString &content)
{
    m_messages.append(QJsonObject{{roleKey, QStringLiteral("tool")},
                                  {QStringLiteral("tool_call_id"), toolCallId},
                                  {QStringLiteral("content"), content}});
}

// The trace is a separate list that fileContent does not take up, so adding to it needs no save
// either.
void AgentSession::appendToolTrace(const QString &toolCallId, const QString &name, const QString &arguments,
                                   const QString &result)
{
    m_toolTrace.append(QJsonObject{{QStringLiteral("tool_call_id"), toolCallId},
                                   {QStringLiteral("name"), name},
                                   {QStringLiteral("arguments"), arguments},
                                   {QStringLiteral("result"), result}});
}

bool AgentSession::mergeIntoLastUserMessage(const QJsonObject &fields)
{
    const int index = lastUserMessageIndex();
    if (index < 0 || fields.isEmpty())
        return false;
    // QJsonArray hands out copies, so the changed message has to be put back with replace.
    QJsonObject message = m_messages.at(index).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        message.insert(it.key(), it.value());
    m_messages.replace(index, message);
    // A new role or turn number can change which message a turn points to; other fields leave the
    // index usable.
    if (fields.contains(userTurnKey) || fields.contains(roleKey))
        m_userTurnIndexValid = false;
    requestAutoSave();
    return true;
}

// Null and undefined remove the key instead of storing a null. An index outside the list or an
// empty key changes nothing and gives false.
bool AgentSession::setMessageField(int index, const QString &key, const QJsonValue &value)
{
    if (index < 0 || index >= m_messages.size() || key.isEmpty())
        return false;
    QJsonObject message = m_messages.at(index).toObject();
    if (value.isNull() || value.isUndefined())
        message.remove(key);
    else
        message.insert(key, value);
    m_messages.replace(index, message);
    if (key == userTurnKey || key == roleKey)
        m_userTurnIndexValid = false;
    requestAutoSave();
    return true;
}

// Keeps the first count messages and returns how many went: 10 messages cut to 7 give 3. A
// negative count, or one that would remove nothing, returns 0 without a save.
int AgentSession::truncateMessages(int count)
{
    if (count < 0 || count >= m_messages.size())
        return 0;
    const int removed = m_messages.size() - count;
    while (m_messages.size() > count)
        m_messages.removeLast();
    m_userTurnIndexValid = false;
    // The next number is worked out afresh from what is left, so numbers that were cut off are
    // used again. With turns 1 to 3 and the third removed, the next message is turn 3 once more.
    m_nextUserTurn = 1;
    for (const QJsonValue &value : qAsConst(m_messages)) {
        const QJsonObject message = value.toObject();
        const int turn = userTurnOf(message);
        if (value.isObject() && isUserMessage(message) && turn >= 0)
            m_nextUserTurn = qMax(m_nextUserTurn, turn + 1);
    }
    requestAutoSave();
    return removed;
}

int AgentSession::lastUserMessageIndex() const
{
    for (int i = m_messages.size() - 1; i >= 0; --i) {
        if (m_messages.at(i).isObject() && isUserMessage(m_messages.at(i).toObject()))
            return i;
    }
    return -1;
}

QJsonObject AgentSession::lastUserMessage() const
{
    const int index = lastUserMessageIndex();
    return index < 0 ? QJsonObject() : m_messages.at(index).toObject();
}

// Gives 0 when there is no user message or its number is missing or unusable, so callers can treat
// a positive result as a real turn.
int AgentSession::lastUserTurn() const
{
    const int turn = userTurnOf(lastUserMessage());
    return turn > 0 ? turn : 0;
}

QString AgentSession::lastUserBackupId() const
{
    return lastUserMessage().value(QStringLiteral("user_backup_id")).toString().trimmed();
}

bool AgentSession::isLastUserBackup(const QString &backupId) const
{
    const QString id = backupId.trimmed();
    // Without the check for an empty id, an empty argument would match a chat that has no user
    // message, since both ids are then empty.
    return !id.isEmpty() && id == lastUserBackupId();
}

int AgentSession::indexOfUserTurn(int turn) const
{
    if (turn <= 0)
        return -1;
    // The chat's rows ask for their turns at every change of the reply: an index, made again only after a change
    // that can move a turn, keeps the cost of a question from growing with the chat.
    if (!m_userTurnIndexValid) {
        // The rebuild keeps the first message of a turn number that occurs twice and leaves out
        // numbers below 1, which no lookup can ask for.
        m_userTurnIndex.clear();
        for (int i = 0; i < m_messages.size(); ++i) {
            const QJsonObject message = m_messages.at(i).toObject();
            const int number = userTurnOf(message);
            if (number > 0 && isUserMessage(message) && !m_userTurnIndex.contains(number))
                m_userTurnIndex.insert(number, i);
        }
        m_userTurnIndexValid = true;
    }
    return m_userTurnIndex.value(turn, -1);
}

// Goes from the newest user message to the oldest and passes over archives that are gone from the
// disk, so an older backup can be the answer. Empty means none is left.
QString AgentSession::latestExistingProjectBackupPath() const
{
    for (int i = m_messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = m_messages.at(i).toObject();
        if (!isUserMessage(message))
            continue;
        const QString path = ChartSessionBackup::projectBackupPath(message);
        if (!path.isEmpty() && QFileInfo::exists(path))
            return path;
    }
    return QString();
}

// Gives a number to the user messages that have none and leaves the others as they are. Messages
// with no number, 5 and no number become turns 1, 5 and 6, and the next is 7: after the 5 the
// counter jumps to 6.
void AgentSession::renumberUserTurns()
{
    m_userTurnIndexValid = false;
    int counter = 1;
    for (int i = 0; i < m_messages.size(); ++i) {
        QJsonObject message = m_messages.at(i).toObject();
        if (!isUserMessage(message))
            continue;
        const int turn = userTurnOf(message);
        if (turn < 0) {
            message.insert(userTurnKey, counter);
            m_messages.replace(i, message);
            ++counter;
        } else {
            counter = qMax(counter, turn + 1);
        }
    }
    m_nextUserTurn = qMax(1, counter);
}

// Works whether or not autosave is on, and reports its outcome to the caller, where an autosave
// reports through signals.
bool AgentSession::save(QString *error) const
{
    if (error)
        error->clear();
    const QString path = m_storageFile.trimmed();
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty storageFile");
        return false;
    }
    QString reason;
    if (!m_writer.writeWholeNow(path, toJson(), &reason)) {
        if (error)
            *error = QStringLiteral("open_failed");
        return false;
    }
    return true;
}

bool AgentSession::load(QString *error)
{
    if (error)
        error->clear();
    const QString path = m_storageFile.trimmed();
    const auto fail = [error](const char *text) {
        if (error)
            *error = QLatin1String(text);
        return false;
    };
    if (path.isEmpty())
        return fail("empty storageFile");
    QJsonObject root;
    // Cleared before reading, so the notes belong to this load and not to an earlier one.
    m_journalNotes.clear();
    if (!SessionJournal::read(path, &root, error, &m_journalNotes))
        return false;
    // The notes are logged even though the read succeeded, so there is a trace of what the journal
    // reader remarked on.
    for (const QString &note : qAsConst(m_journalNotes))
        AiAgentLog::lifecycle(QStringLiteral("session_journal_note"), QStringLiteral("file=%1\nnote=%2").arg(path, note));
    return fromJson(root, error);
}

bool AgentSession::fromJson(const QJsonObject &root, QString *error)
{
    if (error)
        error->clear();
    const QJsonValue session = root.value(QStringLiteral("session"));
    if (!session.isObject()) {
        if (error)
            *error = QStringLiteral("invalid_format: missing session object");
        return false;
    }
    // A turn number no chat reaches is a damaged file: nothing of it is taken.
    const QJsonArray stored = root.value(QStringLiteral("messages")).toArray();
    // Stands before the first assignment to a member, so a refused file leaves the open chat as it
    // was; the same holds for the id check below. A file without a messages array gives an empty
    // list here and is reported further down.
    if (!std::all_of(stored.begin(), stored.end(), turnInRange)) {
        if (error)
            *error = QStringLiteral("invalid_format: a user_turn out of range");
        return false;
    }
    const QJsonObject s = session.toObject();
    // The chat's folder and every archive of it are found by its id: an id of another form (a path) would make
    // them any folder on the disk.
    const QString id = s.value(QStringLiteral("id")).toString().trimmed();
    // An empty id is let through; the form is checked when there is one.
    if (!id.isEmpty() && !ChartSessionBackup::isSessionId(id)) {
        if (error)
            *error = QStringLiteral("invalid_format: the session id is not one the IDE makes");
        return false;
    }
    m_id = id;
    m_title = s.value(QStringLiteral("title")).toString().trimmed();
    m_projectFolder = projectFolderOf(root);
    m_projectId = projectIdOf(root);
    setModel(s.value(QStringLiteral("model")).toString());
    // A missing key leaves the present setting alone, while a value that is not a bool counts as
    // true.
    if (s.contains(QStringLiteral("show_tool_trace"))) {
        const QJsonValue show = s.value(QStringLiteral("show_tool_trace"));
        m_showToolTrace = show.isBool() ? show.toBool() : true;
    }
    if (root.contains(QStringLiteral("system_prompt")))
        m_systemPrompt = root.value(QStringLiteral("system_prompt")).toString();
    const QJsonValue messages = root.value(QStringLiteral("messages"));
    if (!messages.isArray()) {
        if (error)
            *error = QStringLiteral("invalid_format: missing messages array");
        return false;
    }
    m_messages = messages.toArray();
    m_latestOutcomeReport = root.value(QStringLiteral("latest_outcome_report")).toObject();
    m_latestDiagnosisReport = root.value(QStringLiteral("latest_diagnosis_report")).toObject();
    // Numbers the messages just taken over, drops the index of the former list and sets the next
    // turn, so it has to come after m_messages is assigned.
    renumberUserTurns();
    return true;
}

// The folder named in the session object comes first. Without one, the newest user message whose
// project backup names a folder decides, and an empty string means that the file names none.
QString AgentSession::projectFolderOf(const QJsonObject &root)
{
    const QString own = root.value(QStringLiteral("session")).toObject().value(QStringLiteral("project_fold")).toString().trimmed();
    if (!own.isEmpty())
        return own;
    const QJsonArray messages = root.value(QStringLiteral("messages")).toArray();
    for (int i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        const QString folder = message.value(QStringLiteral("project_backup")).toObject().value(
            QStringLiteral("project_fold")).toString().trimmed();
        if (isUserMessage(message) && !folder.isEmpty())
            return folder;
    }
    return QString();
}

QString AgentSession::projectIdOf(const QJsonObject &root)
{
    return root.value(QStringLiteral("session")).toObject().value(QStringLiteral("project_id")).toString().trimmed();
}

// The values must stand in the order of FileContent's fields. Qt's strings and JSON containers
// share their data until one side changes, so a snapshot costs little even for a long chat.
AgentSession::FileContent AgentSession::fileContent() const
{
    return {m_id,           m_title,     m_model, m_showToolTrace, m_projectFolder, m_projectId, m_messages,
            m_latestOutcomeReport, m_latestDiagnosisReport};
}

QJsonObject AgentSession::toJson() const
{
    return toJson(fileContent());
}

// Works from the snapshot alone and builds what the file keeps: user and assistant messages. Tool
// messages, reasoning text and the tool trace stay in memory and are gone after a reload.
QJsonObject AgentSession::toJson(const FileContent &file)
{
    QJsonArray messages;
    for (const QJsonValue &value : file.messages) {
        if (!value.isObject())
            continue;
        const QJsonObject message = value.toObject();
        const QString role = message.value(roleKey).toString();
        if (role == QLatin1String("assistant")) {
            const QString content = message.value(QStringLiteral("content")).toString();
            const QJsonArray calls = keptCalls(message.value(QStringLiteral("tool_calls")).toArray());
            // A message with no text whose calls were all filtered out has nothing to show and is
            // left out. One that merely calls Read disappears, while one that calls finish stays.
            if (content.trimmed().isEmpty() && calls.isEmpty())
                continue;
            QJsonObject out{{roleKey, role}, {QStringLiteral("content"), content}};
            if (!calls.isEmpty())
                out.insert(QStringLiteral("tool_calls"), calls);
            messages.append(out);
        } else if (role == QLatin1String("user")) {
            QJsonObject out{{roleKey, role}, {QStringLiteral("content"), message.value(QStringLiteral("content"))}};
            // A blocked HMI simulation keeps its validation errors here until the user decides; a turn that runs
            // is marked until it ends.
            for (const char *key :
                 {"user_turn", "user_backup_id", "project_backup", "turn_usage", "hmi_validation_fix", "turn_running"}) {
                // Only the listed fields reach the file, so a new field on user messages has to be
                // added here to survive a reload.
                if (message.contains(QLatin1String(key)))
                    out.insert(QLatin1String(key), message.value(QLatin1String(key)));
            }
            messages.append(out);
        }
    }
    QJsonObject root{{QStringLiteral("session"),
                      QJsonObject{{QStringLiteral("id"), file.id},
                                  {QStringLiteral("title"), file.title},
                                  {QStringLiteral("model"), file.model},
                                  {QStringLiteral("show_tool_trace"), file.showToolTrace}}},
                     {QStringLiteral("messages"), messages}};
    // The two project keys are written when they have a value. The session object taken from root
    // is a copy, so it has to be inserted again after the change.
    if (!file.projectFolder.isEmpty() || !file.projectId.isEmpty()) {
        QJsonObject session = root.value(QStringLiteral("session")).toObject();
        if (!file.projectFolder.isEmpty())
            session.insert(QStringLiteral("project_fold"), file.projectFolder);
        if (!file.projectId.isEmpty())
            session.insert(QStringLiteral("project_id"), file.projectId);
        root.insert(QStringLiteral("session"), session);
    }
    // An empty report is left out, and fromJson reads the missing key back as an empty object, so
    // both forms mean the same.
    if (!file.latestOutcomeReport.isEmpty())
        root.insert(QStringLiteral("latest_outcome_report"), file.latestOutcomeReport);
    if (!file.latestDiagnosisReport.isEmpty())
        root.insert(QStringLiteral("latest_diagnosis_report"), file.latestDiagnosisReport);
    return root;
}
