#pragma once

#include "HookRecords.h"

#include <QStringList>

namespace AgentV2 {

class IToolRegistry;

// Chat mode stays read-only. Without a registry it cannot tell reads from
// writes, so a Chat turn then runs no tool at all.
class ReadOnlyModeHook : public IHook
{
public:
    explicit ReadOnlyModeHook(const IToolRegistry *registry) : m_registry(registry) {}
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override;

private:
    const IToolRegistry *m_registry;
};

// After an interface change no other write runs until the pending callers were written.
class CallerSyncHook : public IHook
{
public:
    explicit CallerSyncHook(const IToolRegistry *registry) : m_registry(registry) {}
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override;

private:
    const IToolRegistry *m_registry;
};

// After a rename that leaves Structured Text callers, no write runs until ask_user was answered.
class RenameCallerConfirmHook : public IHook
{
public:
    explicit RenameCallerConfirmHook(const IToolRegistry *registry) : m_registry(registry) {}
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override;

private:
    const IToolRegistry *m_registry;
};

// Command runs only its allowed actions, in every mode; in Chat mode the lock
// setters, which change the project, are refused as writes.
class DangerousCommandHook : public IHook
{
public:
    static const QStringList &allowedActions();
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override;
};

class AskUserBudgetHook : public IHook
{
public:
    explicit AskUserBudgetHook(int budget) : m_budget(qMax(budget, 1)) {}
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override;

private:
    int m_budget;
};

// Refuses a Read of a path and window already read budget times since the last other tool.
class ReadRepeatedPathHook : public IHook
{
public:
    explicit ReadRepeatedPathHook(int budget) : m_budget(qMax(budget, 1)) {}
    static QString readWindowKey(const QString &toolName, const QString &arguments);
    static QString readWindowKey(const QString &toolName, const QJsonObject &arguments);
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override;

private:
    int m_budget;
};

} // namespace AgentV2
