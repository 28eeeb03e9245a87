/*
 * Replaces the tool's entry points with functions that show and download nothing: they log what
 * the caller handed over in one process-wide script and return the results a test stored there.
 * showOrvikTool also plays the scripted saves back into the caller's parameter, so a test has to
 * fill the script before the code under test calls in.
 */
#include "DunmereToolDouble.h"

namespace dunmere_double {

Script &script()
{
    static Script s;
    return s;
}

void reset() { script() = Script(); }

} // namespace dunmere_double

namespace {

dunmere_double::Call record(const ToolParameter &parameter, int activeIndex)
{
    return {parameter.modules, parameter.folder, parameter.language, parameter.hostMode, activeIndex};
}

} // namespace

int showOrvikTool(ToolParameter &parameter, int activeIndex)
{
    dunmere_double::Script &s = dunmere_double::script();
    // Logged before the first save, so the entry keeps the modules as they were handed over.
    s.shown.append(record(parameter, activeIndex));
    // afterEachSave must not call reset() or change saves, because this loop is still walking that
    // list.
    for (const QList<ModuleParameter> &save : s.saves) {
        parameter.applyModulesSaved(save);
        if (s.afterEachSave)
            s.afterEachSave();
    }
    return s.showResult;
}

int downloadOrvikTool(ToolParameter &parameter)
{
    dunmere_double::Script &s = dunmere_double::script();
    s.downloaded.append(record(parameter, -1));
    return s.downloadResult;
}

QMap<QString, QString> loadVoRuzeDeviceList(const QString &)
{
    QMap<QString, QString> list;
    for (const QString &type : dunmere_double::script().knownTypes)
        list.insert(type, QStringLiteral("Double"));
    return list;
}

bool isVoRuzeDeviceInList(const QString &deviceName, const QString &folder)
{
    const QString name = deviceName.trimmed();
    return !name.isEmpty() && loadVoRuzeDeviceList(folder).contains(name);
}

const char *ModuleGetVersion() { return "double"; }
