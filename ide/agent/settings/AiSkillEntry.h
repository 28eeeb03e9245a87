#pragma once

#include <QString>

// One skill of the user's own.
struct AiSkillEntry
{
    QString name;
    QString content;

    bool operator==(const AiSkillEntry &other) const { return name == other.name && content == other.content; }
};
