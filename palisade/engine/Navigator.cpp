/*
 * Moves display channels between the pages and popups of the pack. gotoScreen and openPopup look
 * the id up in the pack first, so setPack has to come before them. A page change records the page
 * left, and prevScreen takes it back once no popup is open. Each signal goes out after the state
 * it reports has been updated, so a slot reads the new state.
 */
#include "Navigator.h"

#include <palisade/shell/RuntimeLog.h>

namespace Hmi {

Navigator::Navigator(QObject *parent) : QObject(parent) {}

void Navigator::setPack(const PackIndex *pack)
{
    // The pack is borrowed, so it must outlive its use here. Channels already open keep their
    // page, history and popups.
    m_pack = pack;
}

bool Navigator::hasScreen(const QString &screenId) const
{
    return m_pack && m_pack->screens.contains(screenId);
}

bool Navigator::gotoScreen(const QString &channel, const QString &screenId)
{
    if (!hasScreen(screenId)) {
        logWarn(QStringLiteral("gotoScreen missing %1 policy=%2").arg(screenId, missingScreenPolicy));
        return false;
    }
    // A popup asked for as a page goes on the popup stack and leaves the current page and the
    // history alone.
    if (m_pack->screens.value(screenId).kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0)
        return openPopup(channel, screenId);
    // Popups close even when the page stays the same, so going to the current page just uncovers
    // it.
    clearPopups(channel);
    const QString cur = m_current.value(channel);
    if (cur != screenId) {
        if (!cur.isEmpty())
            m_histories[channel].append(cur);
        m_current[channel] = screenId;
        logInfo(QStringLiteral("nav %1 -> %2").arg(channel, screenId));
        emit screenChanged(channel, screenId);
    }
    return true;
}

bool Navigator::openPopup(const QString &channel, const QString &popupId)
{
    if (!hasScreen(popupId)) {
        logWarn(QStringLiteral("openPopup missing %1").arg(popupId));
        return false;
    }
    QStringList &stack = m_popups[channel];
    // Only the top is compared: with a, b open, opening b again changes nothing, while opening a
    // gives a, b, a.
    if (!stack.isEmpty() && stack.last() == popupId)
        return true;
    stack.append(popupId);
    logInfo(QStringLiteral("popup %1 -> %2").arg(channel, popupId));
    emit popupChanged(channel, popupId);
    return true;
}

bool Navigator::closePopup(const QString &channel)
{
    const auto it = m_popups.find(channel);
    if (it == m_popups.end() || it->isEmpty())
        return false;
    it->removeLast();
    const QString newTop = it->isEmpty() ? QString() : it->last();
    logInfo(QStringLiteral("popup %1 close -> %2").arg(channel, newTop.isEmpty() ? QStringLiteral("-") : newTop));
    emit popupChanged(channel, newTop);
    return true;
}

void Navigator::clearPopups(const QString &channel)
{
    const auto it = m_popups.find(channel);
    if (it == m_popups.end() || it->isEmpty())
        return;
    it->clear();
    emit popupChanged(channel, QString());
}

bool Navigator::prevScreen(const QString &channel)
{
    // An open popup uses up the step back; the page changes only when none is open.
    if (closePopup(channel))
        return true;
    const auto history = m_histories.find(channel);
    if (history == m_histories.end() || history->isEmpty())
        return false;
    const QString previous = history->takeLast();
    if (!hasScreen(previous))
        return false;
    // The page being left is not recorded: after A, B, C this gives B with history A, and the next
    // call gives A.
    m_current[channel] = previous;
    logInfo(QStringLiteral("nav %1 prev -> %2").arg(channel, previous));
    emit screenChanged(channel, previous);
    return true;
}

void Navigator::bootChannel(const QString &channel, const QString &screenId)
{
    m_histories[channel] = QStringList();
    m_popups[channel] = QStringList();
    // This entry is what opens the channel, since channels() goes by the current pages.
    m_current[channel] = screenId;
    emit popupChanged(channel, QString());
    emit screenChanged(channel, screenId);
}

void Navigator::removeChannel(const QString &channel)
{
    m_current.remove(channel);
    m_histories.remove(channel);
    m_popups.remove(channel);
}

QStringList Navigator::channels() const
{
    return m_current.keys();
}

QString Navigator::currentScreen(const QString &channel) const
{
    return m_current.value(channel);
}

QString Navigator::previousScreen(const QString &channel) const
{
    const QStringList history = m_histories.value(channel);
    return history.isEmpty() ? QString() : history.last();
}

QString Navigator::topPopup(const QString &channel) const
{
    const QStringList stack = m_popups.value(channel);
    return stack.isEmpty() ? QString() : stack.last();
}

} // namespace Hmi
