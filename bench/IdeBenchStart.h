#pragma once

// The IDE's editors, catalogue and look as its start installs them, its parameters kept in the bench's box;
// with userDataInBox the user's data and the assistant's chart folder lie there too.
#include <app/Global.h>
#include <main/IdeStartup.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

// The IDE's parts, editors and look, installed as its start installs them; also a watcher of
// runIdeWindowBenchmarks, for a program whose benchmarks all need them.
struct IdePartsInstalled
{
    IdePartsInstalled()
    {
        installIdeParts();
        for (const QString &problem : installIdeEditors())
            std::fprintf(stderr, "catalogue: %s\n", qPrintable(problem));
        applyIdeLook(*qApp);
    }
};

inline void startIdeParts(const QTemporaryDir &box, bool userDataInBox = false)
{
    Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
    (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), 0);
    if (userDataInBox) {
        qputenv("XDG_DATA_HOME", box.filePath(QStringLiteral("data")).toUtf8());
        (void)Global::instance()->params.setValue(QStringLiteral("AI_CHART_FOLDER"), box.filePath(QStringLiteral("data/ai")));
    }
    (void)IdePartsInstalled{};
}
