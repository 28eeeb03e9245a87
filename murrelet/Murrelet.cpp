#include "Murrelet.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot stand inside a function of a namespace or of extern "C".
static void registerTree()
{
    Q_INIT_RESOURCE(murrelet);
}

static void unregisterTree()
{
    Q_CLEANUP_RESOURCE(murrelet);
}

void initMurrelet()
{
    registerTree();
}

void cleanupMurrelet()
{
    unregisterTree();
}

const char *MurreletGetVersion()
{
    static const char version[] = "development_8356627_none";
    return version;
}
