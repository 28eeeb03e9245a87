#pragma once

#include "ProgramTransfer.h"

// Reads back the steps of one PLC from its device: the program
// configuration and the archive, and each configuration frame's file.
class ProgramUploader : public ProgramTransfer
{
    Q_OBJECT
public:
    ProgramUploader(PLCConnect *link, PLC_Project *plc, QVector<TransferStep> steps, QObject *parent = nullptr);

protected:
    bool runStep(const TransferStep &step, bool &success) override;
};
