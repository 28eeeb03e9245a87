/*
 * Gathers the version details that an About box shows. aboutModuleLines asks a lookup function for
 * each module's version text, and buildDetailsText sets the finished lines below the publish
 * version and the build id. The lookup comes in as a parameter, so the line building does not
 * depend on what the process has loaded; loadedModuleSymbols supplies the one backed by dlsym.
 */
#include "ModuleVersion.h"

#include <QCoreApplication>

#include <dlfcn.h>

extern "C" const char *ModuleGetVersion()
{
    static const char version[] = "development_f6b92776_none";
    return version;
}

ModuleSymbolLookup loadedModuleSymbols()
{
    // Looked up among the libraries already in the process: the About box
    // reports what is loaded and loads nothing itself.
    return [](const char *name) -> const char * {
        using TextFunction = const char *(*)();
        auto function = reinterpret_cast<TextFunction>(dlsym(RTLD_DEFAULT, name));
        return function ? function() : nullptr;
    };
}

QStringList aboutModuleLines(const QStringList &pluginLines, const ModuleSymbolLookup &symbols)
{
    QStringList lines = pluginLines;
    const struct
    {
        const char *file;
        const char *function;
    } modules[] = {{"Tavrel.dll", "ModuleGetGit"}, {"murrelet.dll", "MurreletGetVersion"}};
    for (const auto &module : modules) {
        // An empty std::function throws when called, so without a lookup the result is just the
        // sorted plug-in lines.
        const char *text = symbols ? symbols(module.function) : nullptr;
        const QString version = text ? QString::fromUtf8(text).trimmed() : QString();
        if (!version.isEmpty())
            lines.append(QStringLiteral("%1 Version %2").arg(QLatin1String(module.file), version));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

QString buildDetailsText(const QString &publishVersion, const QString &buildId, const QStringList &moduleLines)
{
    // The four texts go into one arg call, which fills the places in a single pass: a "%1" inside
    // a build id stays as it is.
    QString text = QCoreApplication::translate("MainWindow", "%1: %2\n%3: %4")
                       .arg(QCoreApplication::translate("MainWindow", "Publish Version"), publishVersion,
                            QCoreApplication::translate("MainWindow", "Build Info"), buildId);
    if (!moduleLines.isEmpty())
        text += QStringLiteral("\nModules:\n") + moduleLines.join(QLatin1Char('\n'));
    return text;
}
