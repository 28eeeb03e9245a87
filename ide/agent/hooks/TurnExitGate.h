#pragma once

#include <QJsonArray>
#include <QStringList>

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
    QString message;   // the reminder the model gets
    QString notice;    // what stays undone, in the user's words, when the turn ends without it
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
    TurnExitVerdict check(const TurnExitInput &input) const override;
};

} // namespace AgentV2
