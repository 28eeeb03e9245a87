/*
 * Creates the one relay object on first use, after registering the types its signals carry.
 */
#include "BreakpointEventHandler.h"

BreakpointEventHandler *BreakpointEventHandler::instance()
{
    static BreakpointEventHandler *handler = [] {
        BreakpointEntry::registerMetaTypes();
        qRegisterMetaType<std::set<int>>("std::set<int>");
        return new BreakpointEventHandler;
    }();
    return handler;
}
