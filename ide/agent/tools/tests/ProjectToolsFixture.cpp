#include "ProjectToolsFixture.h"

#include <frames/tests/TestProgramEditor.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <variables/VariableFrames.h>

#include <QCoreApplication>
#include <QSettings>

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

AiTextBlock::AiTextBlock(PLC_Project *plc, ProjectMag *project, int programType, const QString &kind,
                         const QString &text)
    : ProgramEditorFrame(plc, project, programType), kind(kind), text(text)
{
}

AiFrameCapabilities AiTextBlock::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = capabilities.canWrite = capabilities.canPatch = capabilities.canDelete = true;
    capabilities.offersCatalog = true;
    capabilities.contentShape = kind;
    return capabilities;
}

AiFrameReadResult AiTextBlock::aiReadContent(int startUnit, int endUnit, const AiFrameContext &context)
{
    guidanceAsked << context.includeCatalog;
    idsAsked << context.ids;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int first = qMax(1, startUnit);
    const int last = endUnit <= 0 ? lines.size() : qMin(endUnit, lines.size());
    AiFrameReadResult read;
    read.ok = true;
    read.contentKind = kind;
    read.content = lines.mid(first - 1, qMax(0, last - first + 1)).join(QLatin1Char('\n'));
    read.firstLine = first;
    read.lastLine = last;
    read.totalLines = lines.size();
    if (context.includeCatalog)
        read.metadata.insert(QStringLiteral("guidance"), QStringLiteral("%1 editing rules").arg(kind));
    return read;
}

AiFrameWriteResult AiTextBlock::aiWriteContent(const QString &content, const AiFrameContext &)
{
    text = content;
    AiFrameWriteResult result;
    result.ok = true;
    result.data = nextWriteData;
    result.hint = nextWriteHint;
    return result;
}

AiFramePatchResult AiTextBlock::aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &)
{
    AiFramePatchResult result;
    const QString oldString = patchArgs.value(QStringLiteral("old_string")).toString();
    const QString newString = patchArgs.value(QStringLiteral("new_string")).toString();
    const int at = text.indexOf(oldString);
    if (oldString.isEmpty() || at < 0) {
        result.errorCode = QStringLiteral("old_string_not_found");
        result.errorMessage = QStringLiteral("old_string not found");
        return result;
    }
    QString changed = text;
    changed.replace(at, oldString.size(), newString);
    if (kind == QLatin1String("st") && !changed.contains(QLatin1String("END_FUNCTION_BLOCK"))) {
        result.errorCode = QStringLiteral("st_syntax_error");
        result.errorMessage = QStringLiteral("line %1: END_FUNCTION_BLOCK expected").arg(changed.count('\n') + 1);
        result.details.insert(QStringLiteral("error_line"), changed.count('\n') + 1);
        return result;
    }
    text = changed;
    result.ok = true;
    result.replacements = 1;
    return result;
}

AiFrameDeleteResult AiTextBlock::aiDeleteFrame(ProjectMag *project)
{
    AiFrameDeleteResult result;
    SubsManager *manager = project->managerForFolder(fullPath(true));
    result.ok = result.deleted = manager && manager->removeBlock(this);
    return result;
}

AiFrameLintResult AiTextBlock::aiCollectDiagnostics(ProjectMag *, bool doBuild, const AiFrameContext &)
{
    ++lintCalls;
    AiFrameLintResult lint;
    lint.lintSupported = true;
    lint.ok = true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const bool warning = lines.at(i).contains(QLatin1String("WARN"));
        if (!warning && !lines.at(i).contains(QLatin1String("ERR")))
            continue;
        AiFrameDiagnostic item;
        item.line = i + 1;
        item.column = 1;
        item.length = lines.at(i).size();
        item.severity = warning ? QStringLiteral("warning") : QStringLiteral("error");
        item.message = lines.at(i).trimmed();
        lint.diagnostics << item;
        if (warning)
            lint.warnings << item.message;
        else
            lint.ok = false;
    }
    if (doBuild)
        lint.details.insert(QStringLiteral("build_errors"), lint.ok ? 0 : 1);
    return lint;
}

void ProjectToolsFixture::SetUp()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisTests"));
    QCoreApplication::setApplicationName(QStringLiteral("agenttools"));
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
    context->setProjectMag(nullptr);
    ProjectFixture::TearDown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PLC_Project::setModbusManagerFactory({});
    PLC_Project::setHmiFrameFactory(nullptr);
    HmiDevice::setFrameFactory(nullptr);
    PLC_Project::setStandardFrameFactory(QStringLiteral("Hardwareconfig"), nullptr);
    uninstallVariableFrames();
}

AiTextBlock *ProjectToolsFixture::addTextBlock(SubsManager *manager, const QString &name, const QString &kind,
                                               const QString &text)
{
    auto *block = new AiTextBlock(plc, project.get(), 3, kind, text);
    block->setNameAndTitle(name, name);
    block->setFolderPath(manager->pathPrefix());
    block->setLanguage(kind == QLatin1String("st") ? 1 : 0);
    block->initializeEditor();
    manager->adoptBlock(block);
    return block;
}

QString ProjectToolsFixture::callText(const QString &tool, const QJsonObject &arguments)
{
    return executor.executeTool(tool, QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
}

QJsonObject ProjectToolsFixture::call(const QString &tool, const QJsonObject &arguments)
{
    const QString text = callText(tool, arguments);
    QJsonParseError error;
    const QJsonObject answer = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return answer;
}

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
    return QJsonObject();
}
