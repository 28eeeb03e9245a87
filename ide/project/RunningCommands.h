#pragma once

#include <QObject>
#include <QPointer>

// The commands of a project's PLCs that wait with the window's events running (a simulation start, a memory
// command): the project is not closed under one, its close waits for allEnded().
class RunningCommands : public QObject
{
    Q_OBJECT

public:
    // Counts a command as running while it lives.
    class Scope
    {
    public:
        explicit Scope(RunningCommands *commands);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        QPointer<RunningCommands> m_commands;
    };

    bool any() const { return m_count > 0; }

signals:
    void allEnded();

private:
    int m_count = 0;
};
