/*
 * Provides the one hub, created on the first instance() call; callers must not delete it.
 */
#include "StatusBarManager.h"

StatusBarManager *StatusBarManager::instance()
{
    static StatusBarManager hub;
    return &hub;
}
