#pragma once

#include <frames/commands/AiChatCommands.h>
#include <frames/commands/MainWindowCommands.h>

#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

// The main window as the editors reach it through its commands: it keeps
// what it is sent and says whether its AI chat is shown. Calls addressed to
// another window are left unanswered.
class CommandWindow : public QWidget
{
public:
    QList<QStringList> received;
    QList<QPair<QString, QString>> shownFrames;
    QList<PLC_VAR_PTR> referencedVars;
    bool chatShown = false;

private:
    ScopedCommandHandler<bool(QWidget *, const QStringList &)> m_insert{
        IdeCommands::insertAiPaths, [this](QWidget *window, const QStringList &paths) {
            if (window != this)
                return false;
            received.append(paths);
            return true;
        }};
    ScopedCommandHandler<bool(const QWidget *)> m_shown{
        IdeCommands::isAiChatVisible, [this](const QWidget *window) { return window == this && chatShown; }};
    ScopedCommandHandler<void(QWidget *, const QString &, const QString &)> m_showFrame{
        IdeCommands::showFrame, [this](QWidget *window, const QString &path, const QString &info) {
            if (window == this)
                shownFrames.append({path, info});
        }};
    ScopedCommandHandler<void(QWidget *, PLC_VAR_PTR, PLC *)> m_references{
        IdeCommands::showVarReferences, [this](QWidget *window, PLC_VAR_PTR var, PLC *) {
            if (window == this)
                referencedVars.append(var);
        }};
};
