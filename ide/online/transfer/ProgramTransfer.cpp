#include "ProgramTransfer.h"

#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

ProgramTransfer::ProgramTransfer(PLCConnect *link, PLC_Project *plc, QVector<TransferStep> steps, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_plc(plc)
    , m_steps(std::move(steps))
    , m_name(plc ? plc->name : QStringLiteral("HMI"))
{
    qRegisterMetaType<PLC_Project *>("PLC_Project*");
    if (m_link) {
        connect(m_link, &PLCConnect::sigProgress, this, [this](int size) {
            m_current = size;
            emit progress(m_plc, m_total + m_current);
        });
    }
}

void ProgramTransfer::abort()
{
    m_abort = true;
}

void ProgramTransfer::start()
{
    if (m_abort) {
        finish(true, QString());
        return;
    }
    if (!m_link) {
        finish(false, tr("PLC connection is null."));
        return;
    }
    if (m_link->thread() != QThread::currentThread()) {
        qWarning() << m_name << "connect is not in the current thread!";
        finish(false, QStringLiteral("Thread mismatch."));
        return;
    }
    if (!m_link->connectDevice()) {
        finish(false, tr("Socket not connected."));
        return;
    }
    emit progress(m_plc, 0);
    m_total = 0;
    m_current = 0;
    bool success = true;
    for (const TransferStep &step : m_steps) {
        if (m_abort || !runStep(step, success))
            break;
    }
    if (!m_abort)
        success = completeWalk(success);
    finish(success, success ? QString() : m_failureMessage);
}

int ProgramTransfer::transfer(const TransferStep &step, const std::function<int()> &call)
{
    m_current = 0;
    const int rc = call();
    emit stepDone(m_plc, step.row, rc);
    return rc;
}

void ProgramTransfer::addCurrent()
{
    m_total += m_current;
    emit progress(m_plc, m_total);
}

void ProgramTransfer::releaseLink()
{
    if (m_link && QCoreApplication::instance())
        m_link->moveSocketsToThread(QCoreApplication::instance()->thread());
}

void ProgramTransfer::finish(bool success, const QString &message)
{
    releaseLink();
    emit finished(m_plc, success, message);
}
