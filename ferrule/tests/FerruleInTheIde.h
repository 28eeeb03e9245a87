#pragma once

// A PLC of a project in the IDE's main window with an EtherNet/IP master holding the golden bus, the
// plug-in loaded by the IDE's loader from a plug-in folder.
#include "LoadedFerrule.h"

#include <main/MainWindow.h>
#include <main/tests/IdeFixture.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectMag.h>

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class FerruleInTheIde : public WithLoadedFerrule<IdeFixture>
{
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        installBuildParts();
        plc = showWithNewPlc(window, QStringLiteral("Bus"));
        ASSERT_TRUE(plc && plc->mainFrame());
        QString error;
        frame = plc->createPluginFrame(QStringLiteral("EthernetIP_Master"), &error);
        ASSERT_NE(frame, nullptr) << error.toStdString();
        // The golden bus: its pump's O->T members take 3 bytes in the scanner, its connection carries 4.
        ASSERT_TRUE(QDir().mkpath(frame->configurationFolder()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FERRULE_FIXTURES "/golden/Ferrule.xml"),
                                frame->configurationFolder() + QStringLiteral("/Ferrule.xml")));
        QDomElement none;
        frame->open(none);
        ASSERT_TRUE(busText().contains("<Device ")) << busText().toStdString();
    }
    void TearDown() override
    {
        EXPECT_TRUE(window.closeProject(false));
        uninstallBuildParts();
        IdeFixture::TearDown();
    }

    // The bus as the plug-in saves it.
    QByteArray busText()
    {
        QTemporaryDir folder;
        frame->plugin()->save(frame->configWidget(), nullptr, nullptr, folder.path());
        QFile file(folder.filePath(QStringLiteral("Ferrule.xml")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    MainWindow window;
    PLC_Project *plc = nullptr;
    PluginFramebase *frame = nullptr;
};

