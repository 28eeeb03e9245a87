#pragma once

#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>

#include <memory>

// A QV110 read from the installation data (M, D 0..7999, B 16000, X and Y 1024),
// for tests that bind addresses through a real map service.
struct Qv110Plc
{
    Qv110Plc()
    {
        PlcHostServices::setDescriptionLocator([](const QString &family, const QString &type) {
            return QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng/%1/%2.xml").arg(family, type);
        });
        plc = std::make_unique<PLC>(nullptr, "QV100", "QV110", 0x110);
    }
    ~Qv110Plc()
    {
        plc.reset();
        PlcHostServices::reset();
    }
    std::unique_ptr<PLC> plc;
};
