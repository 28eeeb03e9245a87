#pragma once

#include "ScriptRuntime.h"

#include <QElapsedTimer>
#include <QHash>
#include <QVector>

namespace Hmi {

// The state of one run over an analysed tree: scopes, counters and the clock.
class ScriptInterpreter
{
public:
    // The longest text a script may build; past it the run fails instead of
    // letting a few doubling statements exhaust the panel's memory.
    static constexpr int maxTextLength = 65536;

    ScriptInterpreter(const ScriptCtxSnapshot &context, ScriptHost *host, const ScriptRunLimits &limits,
                      ScriptRunResult &result);

    bool execStatement(const ScriptAstNode &node);
    QVariant evalExpr(const ScriptAstNode &node);
    QVariant callHost(const ScriptAstNode &node);
    QVariant callMath(const QString &name, const QVector<QVariant> &args, const ScriptAstNode &node);
    QVariant readCtxField(const QString &name) const;
    void fail(const QString &code, const QString &message, const ScriptAstNode &node);
    bool checkStep(const ScriptAstNode &node);

    int elapsedMs() const { return int(m_clock.elapsed()); }
    int effectiveMaxSteps() const { return m_maxSteps; }
    int effectiveCpuMs() const { return m_cpuMs; }
    int effectiveWallMs() const { return m_wallMs; }
    int effectiveMaxWrites() const { return m_maxWrites; }
    int effectiveMaxReads() const { return m_maxReads; }

private:
    bool failed() const { return !m_result.code.isEmpty(); }
    QVariant *lookup(const QString &name);
    QVariant infix(const ScriptAstNode &node);
    bool countWrite(const ScriptAstNode &node);

    const ScriptCtxSnapshot &m_ctx;
    ScriptHost *m_host;
    ScriptRunLimits m_limits;
    ScriptRunResult &m_result;
    QVector<QHash<QString, QVariant>> m_scopes;
    QElapsedTimer m_clock;
    int m_maxSteps;
    int m_cpuMs;
    int m_wallMs;
    int m_maxWrites;
    int m_maxReads;
};

} // namespace Hmi
