#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

// The debug lines written while it lives.
class DebugLines
{
public:
    DebugLines() : previous(qInstallMessageHandler(&DebugLines::collect)) { lines().clear(); }
    ~DebugLines() { qInstallMessageHandler(previous); }
    DebugLines(const DebugLines &) = delete;
    DebugLines &operator=(const DebugLines &) = delete;

    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    bool contains(const QString &text) const
    {
        return std::any_of(lines().begin(), lines().end(), [&](const QString &l) { return l.contains(text); });
    }
    int startingWith(const QString &text) const
    {
        return int(std::count_if(lines().begin(), lines().end(), [&](const QString &l) { return l.startsWith(text); }));
    }

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &text) { lines().append(text); }
    QtMessageHandler previous;
};
