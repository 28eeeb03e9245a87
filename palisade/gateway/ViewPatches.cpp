/*
 * Routes each channel's patch requests to a builder shared by the channels on the same view.
 * message() moves a channel between builders when its view changes, and leave() deletes a builder
 * once its last channel has gone.
 */
#include "ViewPatches.h"

#include <algorithm>

namespace Hmi {

QString ViewPatches::viewOf(const ViewSnapshot &snapshot)
{
    return snapshot.screen.value(QStringLiteral("screenId")).toString() + QLatin1Char('\n')
           + snapshot.popup.value(QStringLiteral("screenId")).toString();
}

QString ViewPatches::message(const QString &channel, const ViewSnapshot &snapshot, bool full, int budgetBytes)
{
    const QString view = viewOf(snapshot);
    const auto was = m_viewOfChannel.constFind(channel);
    // The old builder must let go of the channel before the new view is recorded, or the old view
    // would still count it as a watcher.
    if (was != m_viewOfChannel.constEnd() && *was != view)
        leave(channel, *was);
    m_viewOfChannel.insert(channel, view);
    return m_builders[view].message(channel, snapshot, full, budgetBytes);
}

void ViewPatches::forget(const QString &channel)
{
    const auto was = m_viewOfChannel.constFind(channel);
    if (was != m_viewOfChannel.constEnd())
        leave(channel, *was);
}

bool ViewPatches::owes(const QString &channel) const
{
    // A channel not on record yields an empty view, which matches no builder because viewOf() puts
    // a newline in every key.
    const auto builder = m_builders.constFind(m_viewOfChannel.value(channel));
    return builder != m_builders.constEnd() && builder->owes(channel);
}

void ViewPatches::leave(const QString &channel, const QString &view)
{
    const QString left = view;  // the entry naming it goes below
    m_viewOfChannel.remove(channel);
    const auto builder = m_builders.find(left);
    if (builder == m_builders.end())
        return;
    builder->forget(channel);
    const bool watched = std::any_of(m_viewOfChannel.cbegin(), m_viewOfChannel.cend(),
                                     [&left](const QString &other) { return other == left; });
    if (!watched)
        m_builders.erase(builder);
}

} // namespace Hmi
