#include "ToolParameter.h"

#include <dunmeretool/link/DownDialog.h>
#include <dunmeretool/shell/MainWindow.h>
#include <dunmeretool/shell/ToolCallScope.h>

#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QLocale>

namespace {

int windowLanguage(const ToolParameter &parameter) { return parameter.language == QLocale::Chinese ? 0 : 1; }

} // namespace

int showOrvikTool(ToolParameter &parameter, int activeIndex)
{
    ToolCallScope scope(parameter);
    MainWindow window;
    window.setLanguage(windowLanguage(parameter));
    ToolCallScope::placeOverHost(&window);
    QObject::connect(&window, &MainWindow::modulesSaved, &parameter, &ToolParameter::applyModulesSaved);
    window.show();
    window.openHostCouplers(parameter.modules, activeIndex);
    window.raise();
    window.activateWindow();
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::hostDialogFinished, &loop, &QEventLoop::quit);
    // Closed already (from a message box's event loop while the couplers loaded): nothing to wait for.
    if (!window.isVisible())
        return 0;
    return loop.exec(QEventLoop::DialogExec);
}

int downloadOrvikTool(ToolParameter &parameter)
{
    ToolCallScope scope(parameter);
    MainWindow window;
    window.setLanguage(windowLanguage(parameter));
    window.hide();
    window.addHostCouplers(parameter.modules);
    if (window.couplerList().isEmpty())
        return 1;
    DownDialog dialog;
    ToolCallScope::placeOverHost(&dialog);
    dialog.setCouplers(window.couplerList());
    return dialog.exec();
}

QMap<QString, QString> loadVoRuzeDeviceList(const QString &folder)
{
    QMap<QString, QString> list;
    QFile file(folder + QStringLiteral("/ModuleParameter/Devicestype.xml"));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return list;
    for (QDomNode family = document.documentElement().firstChild(); !family.isNull(); family = family.nextSibling()) {
        const QString name = family.toElement().attribute(QStringLiteral("Family")).simplified();
        if (name.isEmpty())
            continue;
        for (QDomNode entry = family.firstChild(); !entry.isNull(); entry = entry.nextSibling()) {
            const QString type = entry.toElement().text().simplified();
            if (!type.isEmpty())
                list.insert(type, name);
        }
    }
    return list;
}

bool isVoRuzeDeviceInList(const QString &deviceName, const QString &folder)
{
    const QString name = deviceName.trimmed();
    return !name.isEmpty() && loadVoRuzeDeviceList(folder).contains(name);
}
