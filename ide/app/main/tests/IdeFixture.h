#pragma once

#include <app/Global.h>
#include <plcmodel/PlcHostServices.h>
#include <project/IdePlcServices.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

// The menu of the window's menu bar with that title, and its entry with that text; null when missing.
inline QMenu *menuTitled(const QMainWindow &window, const QString &title)
{
    for (QAction *entry : window.menuBar()->actions()) {
        if (entry->text() == title)
            return entry->menu();
    }
    return nullptr;
}

inline QAction *menuEntry(const QMainWindow &window, const QString &title, const QString &text)
{
    const QMenu *menu = menuTitled(window, title);
    for (QAction *entry : menu ? menu->actions() : QList<QAction *>()) {
        if (entry->text() == text)
            return entry;
    }
    return nullptr;
}

// The settings file of the test lies in a temporary folder with an empty
// recent-project list, and the IDE's PLC services are installed.
class IdeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        Global_Param &params = Global::instance()->params;
        oldSettings = params.filePath();
        params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        (void)params.setValue(QStringLiteral("HIS_PROJECT"), QStringList());
        installIdePlcServices();
    }
    void TearDown() override
    {
        Global::instance()->params.setFilePath(oldSettings);
        PlcHostServices::reset();
    }

    QTemporaryDir box;
    QString oldSettings;
};
