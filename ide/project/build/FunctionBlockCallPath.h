#pragma once

#include <ladder/cells/userFunInfo.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One call instance of a function block or function that the build reached:
// the called block, the callers from the Main program down, the call numbers
// on the way, and the call sites the build numbers.
struct FunctionBlockCallPath
{
    QString blockPath;
    QStringList callChain;
    std::vector<quint16> indexPath;
    QString instanceName;
    std::vector<std::shared_ptr<userFunInfo>> callSites;

    // The first call site decides; an instance without call sites calls a function.
    bool callsFunctionBlock() const { return !callSites.empty() && callSites.front() && callSites.front()->isFB; }
};

using FunctionBlockCallPathPtr = std::shared_ptr<FunctionBlockCallPath>;
