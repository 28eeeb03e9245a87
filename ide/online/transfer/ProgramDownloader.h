#pragma once

#include "ProgramTransfer.h"

// Sends the steps of one PLC to its device: the stop command, the archive,
// the program configuration and code, each configuration frame's file, then
// the download-complete notice.
class ProgramDownloader : public ProgramTransfer
{
    Q_OBJECT
public:
    ProgramDownloader(PLCConnect *link, PLC_Project *plc, QVector<TransferStep> steps, QObject *parent = nullptr);

protected:
    bool runStep(const TransferStep &step, bool &success) override;
    bool completeWalk(bool success) override;

private:
    // A file sent or found unchanged counts its bytes, an empty one is passed over.
    bool sent(int rc);
};
