/*
 * Builds the sample project for the tool tests and takes it down again, and offers helpers to call
 * tools and search their answers. SetUp installs the frame factories, lets the base class make the
 * project, links it to the executor's context and then fills in the PLC and the HMI device. The
 * factories are global, so TearDown unregisters them. Calls travel as compact JSON text through
 * the executor, and call parses the reply.
 */
#include "ProjectToolsFixture.h"

#include <frames/commands/HmiFrameCommands.h>
#include <frames/commands/ProjectPartCommands.h>
#include <frames/tests/TestProgramEditor.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <variables/frames/VariableFrames.h>

#include <QCoreApplication>
#include <QSettings>

// The text always declares Motor, even when a test stores it in a block of another name, such as
// Motor_1.
QString motorSource()
{
    return QStringLiteral("FUNCTION_BLOCK Motor\n"
                          "VAR\n"
                          "    start : BOOL;\n"
                          "    delay : TON;\n"
                          "END_VAR\n"
                          "delay(IN := start, PT := T#2s);\n"
                          "END_FUNCTION_BLOCK");
}

void ProjectToolsFixture::SetUp()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisTests"));
    QCoreApplication::setApplicationName(QStringLiteral("agenttools"));
    // Keeps settings written by a test inside the temporary folder. Qt ignores this for the native
    // format on Windows and macOS, where just the names set above separate them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, temp.path() + QStringLiteral("/settings"));
    installHmiDesigner();
    installHardwareFrames();
    installVariableFrames();
    ModbusManager::install();
    ProjectFixture::SetUp();
    context = executor.toolContext();
    context->setProjectMag(project.get());
    beforePlc();
    plc = addPlc(*project, QStringLiteral("PLC_0"));
    motor = addTextBlock(plc->getFBs(), QStringLiteral("Motor"), QStringLiteral("st"), motorSource());
    valve = addTextBlock(plc->getFBs(), QStringLiteral("Valve"), QStringLiteral("ld"),
                         QStringLiteral("{\"networks\":[{\"id\":\"W1\"},{\"id\":\"W2\"}]}"));
    // The static_casts here are unchecked and hold because ModbusManager::install ran earlier; it
    // must stay ahead of this line.
    auto *manager = static_cast<ModbusManager *>(plc->addModbus(true, true));
    modbus = static_cast<ModbusConfig *>(manager->addMaster(true));
    hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    auto *device = new HmiDevice(project.get(), QStringLiteral("HMI_1"), QStringLiteral("QH700"),
                                 QStringLiteral("QH707"), 0x707);
    project->appendHmiDevice(device);
    deviceHmi = qobject_cast<HmiManagerFrame *>(device->frame);
}

void ProjectToolsFixture::TearDown()
{
    // The executor and its context are members that outlive this call, so the project pointer is
    // cleared before the base class tears down.
    context->setProjectMag(nullptr);
    ProjectFixture::TearDown();
    // Without a running event loop, objects passed to deleteLater would linger; this deletes them
    // now, before the factories go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    IdeCommands::makeModbusManager.unregister();
    IdeCommands::makePlcHmiFrame.unregister();
    IdeCommands::makeHmiDeviceFrame.unregister();
    PLC_Project::setStandardFrameFactory(QStringLiteral("Hardwareconfig"), nullptr);
    uninstallVariableFrames();
}

// Passes on the current plc, which is still null while beforePlc runs.
AiTextBlock *ProjectToolsFixture::addTextBlock(SubsManager *manager, const QString &name, const QString &kind,
                                               const QString &text)
{
    return AiTextBlock::addTo(manager, plc, project.get(), name, kind, text);
}

QString ProjectToolsFixture::callText(const QString &tool, const QJsonObject &arguments)
{
    return executor.executeTool(tool, QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
}

// A reply that is not JSON fails the test and yields an empty object; for plain text replies use
// callText.
QJsonObject ProjectToolsFixture::call(const QString &tool, const QJsonObject &arguments)
{
    const QString text = callText(tool, arguments);
    QJsonParseError error;
    const QJsonObject answer = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return answer;
}

// Gives one string per item, such as "PLC_0/HMI/screens/Home|file", so that lists compare easily.
QStringList ProjectToolsFixture::paths(const QJsonArray &items)
{
    QStringList list;
    for (const QJsonValue &item : items)
        list << item.toObject().value(QStringLiteral("path")).toString() + QLatin1Char('|')
                    + item.toObject().value(QStringLiteral("type")).toString();
    return list;
}

QJsonObject ProjectToolsFixture::entryOf(const QJsonArray &items, const QString &path)
{
    for (const QJsonValue &item : items) {
        if (item.toObject().value(QStringLiteral("path")).toString() == path)
            return item.toObject();
    }
    // With no match the caller gets an empty object, whose values read as empty strings.
    return QJsonObject();
}
