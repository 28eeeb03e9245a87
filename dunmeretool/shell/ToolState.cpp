#include "ToolState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>
#include <QWidget>

namespace {

QString g_baseDir;
int g_hostMode = 0;
QTranslator *g_translator = nullptr;

} // namespace

QString toolBaseDir() { return g_baseDir.isEmpty() ? QCoreApplication::applicationDirPath() : g_baseDir; }

void setToolBaseDir(const QString &folder) { g_baseDir = folder; }

int toolHostMode() { return g_hostMode; }

void setToolHostMode(int mode) { g_hostMode = mode >= 0 && mode <= 2 ? mode : 0; }

void installToolTranslator(QTranslator *translator)
{
    removeToolTranslator();
    g_translator = translator;
    QCoreApplication::installTranslator(translator);
}

void removeToolTranslator()
{
    if (!g_translator)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(g_translator);
    delete g_translator;
    g_translator = nullptr;
}

void broadcastLanguageChange()
{
    if (!qApp)
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &event);
    }
}
