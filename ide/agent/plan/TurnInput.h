#pragma once

#include <QJsonObject>
#include <QString>

namespace AgentV2 {

// The mode of a turn: chat blocks the write tools; plan execution is a state of the loop, not a mode.
enum InteractionMode : int { ChatMode = 0, AgentMode = 1 };

} // namespace AgentV2

// One user input of a turn, copied by value.
struct TurnInput
{
    QString text;       // as submitted, with the notes the chat adds
    QString plainText;  // the user's own words; clarification answers are appended
    QJsonObject extras; // attachments, frame paths, IDE context and the keys the loop adds
    int mode = AgentV2::AgentMode;
    bool hasMode = false;  // otherwise the session's default mode applies
};
