#pragma once

#include <app/Global.h>
#include <plcmodel/PlcHostServices.h>
#include <project/IdePlcServices.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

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
