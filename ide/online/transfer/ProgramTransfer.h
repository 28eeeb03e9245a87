#pragma once

#include "TransferStep.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>

class PLCConnect;
class PLC_Project;

// Walks the transfer steps of one PLC (null for the HMI pack) over its link
// in the worker's own thread: the stop flag, the link and its thread are
// checked, the device connected, the steps run in their order until one ends
// the walk or Stop is pressed, and the link goes back to the GUI thread. The
// directions differ only in what a step does.
class ProgramTransfer : public QObject
{
    Q_OBJECT
public:
    ProgramTransfer(PLCConnect *link, PLC_Project *plc, QVector<TransferStep> steps, QObject *parent = nullptr);

    PLC_Project *plc() const { return m_plc; }

signals:
    // The bytes moved so far.
    void progress(PLC_Project *plc, int bytes);
    // The result code of the step at that row.
    void stepDone(PLC_Project *plc, int row, int code);
    void finished(PLC_Project *plc, bool success, QString message);

public slots:
    void start();
    void abort();

protected:
    // Carries out one step; false ends the walk. A failure clears success.
    virtual bool runStep(const TransferStep &step, bool &success) = 0;
    // After a walk that Stop did not end.
    virtual bool completeWalk(bool success) { return success; }
    // Hands the link back when the walk has ended.
    virtual void releaseLink();

    PLCConnect *link() const { return m_link; }
    void clearLink() { m_link = nullptr; }
    bool aborted() const { return m_abort; }
    // Runs one transfer of the step and reports its result code.
    int transfer(const TransferStep &step, const std::function<int()> &call);
    // Adds the bytes of the last transfer to the total.
    void addCurrent();
    // What finished says of the walk's failure.
    void setFailureMessage(const QString &message) { m_failureMessage = message; }

private:
    void finish(bool success, const QString &message);

    PLCConnect *m_link = nullptr;
    PLC_Project *m_plc = nullptr;
    const QVector<TransferStep> m_steps;
    QString m_name;
    std::atomic<bool> m_abort{false};
    int m_total = 0;
    int m_current = 0;
    QString m_failureMessage;
};
