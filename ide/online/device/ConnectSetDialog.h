#pragma once

#include <QDialog>

class PLC_Project;
class QDialogButtonBox;
class IpAddressEdit;
class QSpinBox;

// "Communication settings": the IPv4 address of a PLC's Ethernet link.
class ConnectSetDialog : public QDialog
{
    Q_OBJECT
public:
    ConnectSetDialog(PLC_Project *plc, QWidget *parent = nullptr);
    // The HMI form: the runtime host of an HMI frame and its pack transfer
    // port, read and stored through the frame's commands.
    ConnectSetDialog(QObject *hmiFrame, QWidget *parent);

    IpAddressEdit *addressEdit() const { return m_address; }
    QSpinBox *transferPortSpin() const { return m_transferPort; }

public slots:
    void accept() override;

private:
    void build(const QString &address);

    PLC_Project *m_plc = nullptr;
    QObject *m_hmiFrame = nullptr;
    IpAddressEdit *m_address = nullptr;
    QSpinBox *m_transferPort = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
