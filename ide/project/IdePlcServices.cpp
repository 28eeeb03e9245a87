/*
 * Connects the target model to the IDE by handing PlcHostServices three callbacks, and loads the
 * instruction catalogue from the device list folders.
 */
#include "IdePlcServices.h"

#include <app/Global.h>
#include <app/PathHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/PlcHostServices.h>

#include <QCoreApplication>

void installIdePlcServices()
{
    PlcHostServices::setDescriptionLocator([](const QString &family, const QString &type) {
        return deviceDescriptionFile(family, type);
    });
    PlcHostServices::setNotifier([](const QString &title, const QString &text) {
        ModernMessageBox::information(nullptr, title, text, QMessageBox::Ok);
    });
    // The setting is looked up on each call of the callback, so a later change to it counts
    // without installing the services again.
    PlcHostServices::setNameRemark([] {
        return Global::instance()->params.value(QStringLiteral("NAME_REMARK")).toBool();
    });
}

QStringList loadInstalledCatalogue()
{
    return InstructionCatalogue::load(deviceListDir(), englishDeviceListDir(QCoreApplication::applicationDirPath()));
}
