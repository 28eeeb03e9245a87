/*
 * Lets the agent loop shape its prompt through an abstract interface: setters take the hints and
 * flags, buildMessages fills a JSON array from a session it only reads, and
 * updateRequirementHistory may change the session and answers through a callback.
 */
#pragma once

#include <QJsonArray>
#include <QString>

#include <functional>

namespace AgentV2 {

class AgentSession;

// What the agent loop asks of the context manager each round.
class IContextManager
{
public:
    virtual ~IContextManager() = default;
    virtual void buildMessages(QJsonArray &out, const AgentSession &session, QString *coveredNote = nullptr) = 0;
    virtual void updateRequirementHistory(AgentSession &session, const std::function<void(bool)> &done) = 0;
    virtual void setRoundHint(const QString &hint) = 0;
    virtual void setTurnStartIndex(int index) = 0;
    virtual void setMainWiringStep(bool on) = 0;
    virtual void setHasStepManifest(bool on) = 0;
    virtual void setHasPlanProgress(bool on) = 0;
    virtual bool configureForModel(const QString &endpoint, const QString &model) = 0;
};

} // namespace AgentV2
