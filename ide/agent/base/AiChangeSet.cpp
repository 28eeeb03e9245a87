/*
 * Holds an index of one turn's changes, keyed by trimmed, lower-case path, so look-ups ignore
 * case. A rebuild empties the containers, refills them from the session's JSON and emits changed
 * once at the end, when the queries already see the new content. Every key in the network and
 * rename maps is also in m_changeKeys, so that set alone decides whether an item counts as
 * changed.
 */
#include "AiChangeSet.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Must produce the same form as the keys stored by rebuildFromSessionData, or look-ups miss.
QString changeKey(const QString &path)
{
    return path.trimmed().toLower();
}

} // namespace

AiChangeSet *AiChangeSet::instance()
{
    static AiChangeSet set;
    return &set;
}

void AiChangeSet::rebuildFromSessionData(const QJsonArray &messages, const QJsonObject &agentState)
{
    m_networksByKey.clear();
    m_changeKeys.clear();
    m_renamedFrom.clear();
    m_backupPath.clear();
    // The newest user turn whose backup archive still exists.
    for (int i = messages.size() - 1; i >= 0 && m_backupPath.isEmpty(); --i) {
        const QJsonObject message = messages.at(i).toObject();
        if (message.value(QStringLiteral("role")).toString().trimmed().compare(QLatin1String("user"), Qt::CaseInsensitive) != 0)
            continue;
        const QString path = QDir::fromNativeSeparators(
            message.value(QStringLiteral("project_backup")).toObject().value(QStringLiteral("path")).toString().trimmed());
        if (!path.isEmpty() && QFileInfo(path).isFile())
            m_backupPath = path;
    }
    for (const QJsonValue &value : agentState.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject record = value.toObject();
        const QString path = record.value(QStringLiteral("path")).toString().trimmed();
        // Deleted items get no key, so contains() is false for them.
        if (path.isEmpty() || record.value(QStringLiteral("action")).toString() == QLatin1String("deleted"))
            continue;
        const QString key = path.toLower();
        m_changeKeys.insert(key);
        const QString oldPath = record.value(QStringLiteral("old_path")).toString().trimmed();
        if (record.value(QStringLiteral("action")).toString() == QLatin1String("renamed") && !oldPath.isEmpty())
            m_renamedFrom.insert(key, oldPath);
        // The reference creates an entry even when the record names no networks, and several
        // records for one path merge into one list.
        QStringList &networks = m_networksByKey[key];
        for (const QJsonValue &entry : record.value(QStringLiteral("networks")).toArray()) {
            const QString name = entry.toString().trimmed();
            if (!name.isEmpty() && !networks.contains(name, Qt::CaseInsensitive))
                networks.append(name);
        }
    }
    for (QStringList &networks : m_networksByKey) {
        // Orders by number, so "Network_2" comes before "Network_10", which a text sort would
        // reverse. Names without a number count as 0 and come first, in text order.
        std::stable_sort(networks.begin(), networks.end(), [](const QString &a, const QString &b) {
            const int na = networkNumber(a);
            const int nb = networkNumber(b);
            return na != nb ? na < nb : a < b;
        });
    }
    emit changed();
}

void AiChangeSet::clear()
{
    // m_renamedFrom needs no test, as its entries are only added along with a change key.
    if (m_changeKeys.isEmpty() && m_networksByKey.isEmpty() && m_backupPath.isEmpty())
        return;
    m_changeKeys.clear();
    m_networksByKey.clear();
    m_renamedFrom.clear();
    m_backupPath.clear();
    emit changed();
}

bool AiChangeSet::contains(const QString &path) const
{
    return m_changeKeys.contains(changeKey(path));
}

bool AiChangeSet::hasChangeAt(const QString &path) const
{
    const QString key = changeKey(path);
    if (key.isEmpty())
        return false;
    if (m_changeKeys.contains(key))
        return true;
    // The slash keeps a query for "plc_0/fb/pump" from matching "plc_0/fb/pump2".
    const QString below = key + QLatin1Char('/');
    return std::any_of(m_changeKeys.begin(), m_changeKeys.end(),
                       [&below](const QString &changed) { return changed.startsWith(below); });
}

QStringList AiChangeSet::changedPaths() const
{
    // These are the lower-case keys, in no defined order.
    return QStringList(m_changeKeys.begin(), m_changeKeys.end());
}

QStringList AiChangeSet::changedNetworks(const QString &path) const
{
    return m_networksByKey.value(changeKey(path));
}

QString AiChangeSet::renamedFrom(const QString &path) const
{
    return m_renamedFrom.value(changeKey(path));
}

// Case matters here: "Network_12" gives 12, "network_12" gives 0. Digits too large for an int also
// give 0.
int AiChangeSet::networkNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^Network_(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
