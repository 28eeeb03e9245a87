#include "HmiDesignerFixture.h"

#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <frames/tests/TestProgramEditor.h>
#include <plcmodel/PlcHostServices.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QSettings>

void HmiDesignerFixture::SetUp()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisTests"));
    QCoreApplication::setApplicationName(QStringLiteral("hmidesigner"));
    QSettings().clear();
    registerTestEditors();
    installHmiDesigner();
    project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    project->setFolder(temp.path());
    plc = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_NE(frame(), nullptr);
}

void HmiDesignerFixture::TearDown()
{
    project.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PlcHostServices::reset();
    PLC_Project::setHmiFrameFactory(nullptr);
    HmiDevice::setFrameFactory(nullptr);
}

HmiManagerFrame *HmiDesignerFixture::frame() const
{
    return qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
}

QString HmiDesignerFixture::addScreen(const QString &id, const QString &kind)
{
    HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
    document.kind = kind;
    HmiScreenEditor *editor = frame()->createScreenEditor(id, document, false);
    return editor ? editor->name() : QString();
}

HmiScreenEditor *HmiDesignerFixture::editorWith(const QVector<HmiElement> &elements, const QString &kind)
{
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 640, 400);
    document.kind = kind;
    document.elements = elements;
    return frame()->createScreenEditor(QStringLiteral("Main"), document, false);
}

HmiElement testElement(const QString &id, const QString &type, int x, int y, int w, int h, int z)
{
    HmiElement e;
    e.id = id;
    e.type = type;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.z = z;
    return e;
}
