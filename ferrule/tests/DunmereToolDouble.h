#pragma once

#include <dunmeretool/ToolParameter.h>

#include <QList>
#include <QStringList>

#include <functional>

// Stands in for the device tool library in the editor's tests: a session
// emits the scripted saves, and every call records what the host handed over.
namespace dunmere_double {

struct Call
{
    QList<ModuleParameter> modules;
    QString folder;
    int language = 0;
    int hostMode = 0;
    int activeIndex = -1;
};

struct Script
{
    QList<QList<ModuleParameter>> saves;  // emitted in order while the tool is open
    QStringList knownTypes;               // what isVoRuzeDeviceInList finds
    int showResult = 0;
    int downloadResult = 0;
    std::function<void()> afterEachSave;  // runs inside the session, after a save was delivered
    QList<Call> shown;
    QList<Call> downloaded;
};

// The one script of the process; reset() empties it.
Script &script();
void reset();

} // namespace dunmere_double
