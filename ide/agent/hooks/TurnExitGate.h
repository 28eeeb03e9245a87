#pragma once

#include <QJsonArray>
#include <QStringList>

#include <functional>

namespace AgentV2 {

struct TurnExitInput
{
    QString userText;
    QString reply;
    QJsonArray turnToolCalls;
    bool engineeringChanged = false;
    int mode = 1;
    QStringList matchedSkills;
};

struct TurnExitVerdict
{
    bool allow = true;
    QString code;
    QString message;
};

class ITurnExitGate
{
public:
    virtual ~ITurnExitGate() = default;
    virtual TurnExitVerdict check(const TurnExitInput &input) const = 0;
};

// Whether a turn outside plan mode may end with the model's final reply.
class TurnExitGate : public ITurnExitGate
{
public:
    // The check of the reply's flow-chart blocks: true when they are sound,
    // otherwise false with the error text. Until the chat history sets one,
    // every reply passes.
    using FlowCheck = std::function<bool(const QString &reply, QString *error)>;
    void setFlowCheck(FlowCheck check) { m_flowCheck = std::move(check); }

    TurnExitVerdict check(const TurnExitInput &input) const override;

private:
    FlowCheck m_flowCheck;
};

} // namespace AgentV2
