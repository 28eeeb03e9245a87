#pragma once

// The IDE's editors, catalogue and look as its start installs them, its parameters kept in the bench's box.
#include <app/Global.h>
#include <main/IdeStartup.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

inline void startIdeParts(const QTemporaryDir &box)
{
    Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
    (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), 0);
    installIdeParts();
    for (const QString &problem : installIdeEditors())
        std::fprintf(stderr, "catalogue: %s\n", qPrintable(problem));
    applyIdeLook(*qApp);
}
