#pragma once

// A generated QV100 catalogue for the hardware benchmarks: a QV110 with 16
// inputs and 64 expansion slots, followed by the given modules.

#include <hardware/catalog/HardwareCatalogUtil.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

inline void writeSixtyFourSlotCatalogue(const QString &root, const QByteArray &modules)
{
    QDir(root).mkpath(QStringLiteral("QV100"));
    QFile out(QDir(root).filePath(QStringLiteral("QV100/ModuleParameter.xml")));
    out.open(QIODevice::WriteOnly);
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ModuleCatalog>\n<Modules>\n"
              "<Module ModuleName=\"QV110\" ModuleType=\"PLC\" Maxslotnum=\"64\" MaxLeftSlots=\"0\">\n"
              "<General Dataname=\"CPU DI\" DIR=\"Input\" DataType=\"BOOL\" DataByteLen=\"2\" Channel=\"16\" IoKinds=\"di\" menuname=\"Inputs\"/>\n"
              "</Module>\n");
    out.write(modules);
    out.write("</Modules>\n</ModuleCatalog>\n");
    out.close();
    HardwareCatalogUtil::setCatalogRoot(root);
}
