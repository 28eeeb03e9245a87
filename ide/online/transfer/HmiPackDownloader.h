#pragma once

#include "ProgramTransfer.h"

class Framebase;

// Sends the HMI pack that the HMI frame of each step prepared to an HMI
// runtime as the device file "HMI", over an Ethernet link made for this
// transfer, which it closes and hands back for deletion when it ends.
class HmiPackDownloader : public ProgramTransfer
{
    Q_OBJECT
public:
    HmiPackDownloader(PLCConnect *link, QVector<TransferStep> steps, QObject *parent = nullptr);

protected:
    bool runStep(const TransferStep &step, bool &success) override;
    void releaseLink() override;
};

// The pack transfer of an HMI frame through its "hmi.downloadPack" command;
// 128 when the frame has none.
int sendHmiPack(Framebase *frame, PLCConnect *link);
