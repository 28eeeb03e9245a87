#include "ProgramUploader.h"

#include "TransferTree.h"

#include <frames/Framebase.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QTreeWidgetItem>

ProgramUploader::ProgramUploader(QObject *link, QTreeWidgetItem *plcRow, QObject *parent)
    : QObject(parent)
    , m_link(qobject_cast<PLCConnect *>(link))
    , m_plcRow(plcRow)
{
    qRegisterMetaType<PLC_Project *>("PLC_Project*");
    qRegisterMetaType<QTreeWidgetItem *>("QTreeWidgetItem*");
    if (plcRow)
        m_plc = plcRow->data(0, TransferTree::ObjectRole).value<PLC_Project *>();
    if (!m_plc || !m_link) {
        emit Finished(m_plc, false, tr("Invalid PLC or connection."));
        return;
    }
    m_plcName = m_plc->name;
    connect(m_link, &PLCConnect::sigProgress, this, [this](int size) {
        m_current = size;
        emit Progress(m_plcRow, m_total + m_current);
    });
    connect(this, &ProgramUploader::requestAbort, this, &ProgramUploader::abort, Qt::QueuedConnection);
}

void ProgramUploader::abort()
{
    m_abort = true;
}

void ProgramUploader::report(bool success, const QString &message)
{
    emit Finished(m_plc, success, message);
    if (m_link && QCoreApplication::instance())
        m_link->moveSocketsToThread(QCoreApplication::instance()->thread());
}

void ProgramUploader::start()
{
    if (m_abort) {
        report(true, QString());
        return;
    }
    if (!m_link || !m_plc) {
        report(false, tr("PLC connection is null."));
        return;
    }
    if (m_link->thread() != QThread::currentThread()) {
        qWarning() << m_plcName << "connect is not in the current thread!";
        report(false, QStringLiteral("Thread mismatch."));
        return;
    }
    if (!m_link->connectDevice()) {
        report(false, tr("Socket not connected."));
        return;
    }
    emit Progress(m_plcRow, 0);
    m_total = 0;
    bool success = true;
    // After an abort the rows may be gone with their dialog: the flag comes first.
    for (int i = 0; !m_abort && i < m_plcRow->childCount(); ++i) {
        QTreeWidgetItem *row = m_plcRow->child(i);
        if (!TransferTree::isChecked(row))
            continue;
        if (row->data(0, TransferTree::KeyRole).toString().contains(QLatin1String("Program"))) {
            m_current = 0;
            int rc = m_plc->uploadProgCfg();
            emit messageSignal(row, rc);
            if (rc != 0) {
                success = false;
                break;
            }
            m_total += m_current;
            if (m_abort) {
                report(success, QString());
                return;
            }
            m_current = 0;
            rc = m_plc->uploadAppCode();
            emit messageSignal(row, rc);
            if (rc != 0)
                success = false;
            m_total += m_current;
        } else if (auto *frame = row->data(1, TransferTree::ObjectRole).value<Framebase *>()) {
            m_current = 0;
            emit messageSignal(row, frame->uploadFromDevice());
            m_total += m_current;
        }
    }
    report(success, QString());
}
