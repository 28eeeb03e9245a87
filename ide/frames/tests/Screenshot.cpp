#include "Screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

void saveScreenshot(QWidget *widget, const QString &folder, const QString &name)
{
    widget->show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + folder;
    QDir().mkpath(path);
    widget->grab().save(path + QLatin1Char('/') + name + QStringLiteral(".png"));
}
