#pragma once

#include <MessageCapture.h>

#include <QString>
#include <QStringList>

#include <algorithm>

// The debug lines written while it lives, of every thread: the link's own thread logs too.
class DebugLines
{
public:
    QStringList lines() const { return m_capture.texts(); }
    bool contains(const QString &text) const
    {
        const QStringList all = lines();
        return std::any_of(all.begin(), all.end(), [&](const QString &l) { return l.contains(text); });
    }
    int startingWith(const QString &text) const
    {
        const QStringList all = lines();
        return int(std::count_if(all.begin(), all.end(), [&](const QString &l) { return l.startsWith(text); }));
    }

private:
    MessageCapture m_capture;
};
