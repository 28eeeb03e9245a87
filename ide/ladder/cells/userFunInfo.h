#pragma once

#include <QString>
#include <QVector>

// The record of one user function block or function call (held by shared pointer):
// numbered by the program build, read by the compilers and the call boxes.
struct userFunInfo
{
    qint32 callIndex = 0;    // position of the call among the program's block calls, from 1
    qint32 blockNumber = 0;  // number of the called block among the distinct blocks called, from 1
    bool isFB = true;        // FB call; false for an FC call
    QString funpath;         // full path of the called block
    QString instname;        // FB instance name; for an FC call a name of the call site
    QVector<qint32> overloadCodes;  // the catalogue overloads a system block's calls name, each once
};
