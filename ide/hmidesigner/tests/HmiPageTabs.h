#pragma once

#include <QString>
#include <QTabBar>
#include <QTabWidget>

// Makes the HMI frame's page of that key (its tab's data, as "alarms" or "runtime") the shown one, as a click on
// its tab does.
inline void showHmiPage(QTabWidget *tabs, const QString &key)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabBar()->tabData(i).toString() == key)
            tabs->setCurrentIndex(i);
    }
}
