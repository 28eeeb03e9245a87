#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// One application-wide parameter. The type of its default is its type for
// good: a stored value of another type is not loaded.
struct GlobalParamItem
{
    QString group;
    QString key;
    QString label;
    QVariant value;
    QVariant minimum;
    QVariant maximum;
    QStringList enumNames; // when set, the value is an index into these names
    bool needRestart = false;
    bool visible = true;
    int order = 0;
};
