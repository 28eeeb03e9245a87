#pragma once

#include "PatchBuilder.h"

#include <QHash>
#include <QString>

namespace Hmi {

// The patches of displays that watch different views: one builder for each view (a screen with the popup over
// it), so that a display is sent what changed on its own view however the views of the others change in
// between. A builder no display watches any more goes.
class ViewPatches
{
public:
    QString message(const QString &channel, const ViewSnapshot &snapshot, bool full, int budgetBytes = 0);
    void forget(const QString &channel);
    bool owes(const QString &channel) const;

private:
    static QString viewOf(const ViewSnapshot &snapshot);
    void leave(const QString &channel, const QString &view);

    QHash<QString, PatchBuilder> m_builders;  // by view
    QHash<QString, QString> m_viewOfChannel;
};

} // namespace Hmi
