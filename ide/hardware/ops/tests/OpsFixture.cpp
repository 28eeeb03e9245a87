/*
 * Builds the project, PLC and hardware frame that the hardware tests work on, and reads and prints
 * JSON for their comparisons. The catalogue root and the frame factory live outside the fixture
 * object, so set-up installs them before the PLC is made and tear-down resets them. A test class
 * picks its catalogue by calling setUpWithCatalog from its own SetUp.
 */
#include "OpsFixture.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <project/PLC_Project.h>

#include <QFile>
#include <QJsonDocument>

void HardwareOpsFixture::setUpWithCatalog(const QString &root, const char *plcName)
{
    HardwareCatalogUtil::setCatalogRoot(root.isEmpty() ? QString() : QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/") + root);
    installHardwareFrames();
    ProjectFixture::SetUp();
    beforePlc();
    plc = addPlc(*project, QString::fromLatin1(plcName));
    frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(frame, nullptr);
    rack = frame->cpuModule();
    frame->resize(1100, 600);
    frame->show();
}

void HardwareOpsFixture::TearDown()
{
    // The project goes first, while the factory and root it was built with still stand; the resets
    // keep the next test from inheriting them.
    ProjectFixture::TearDown();
    PLC_Project::setStandardFrameFactory("Hardwareconfig", nullptr);
    HardwareCatalogUtil::setCatalogRoot(QString());
}

QJsonValue testJson(const QString &name)
{
    QFile file(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        ADD_FAILURE() << name.toStdString() << ": " << error.errorString().toStdString();
    // After a parse error the document is null, so the caller gets an empty object besides the
    // recorded failure.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A bare value cannot be a JSON document, so it is wrapped: 3 prints as [3].
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}
