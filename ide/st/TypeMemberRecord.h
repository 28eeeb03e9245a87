#pragma once

#include <QString>

// One STRUCT member or enumeration element collected from a TYPE text.
struct TypeMemberRecord
{
    QString name;
    QString typeText;
    QString comment;
    QString valueText;
    bool valid = true;
};
