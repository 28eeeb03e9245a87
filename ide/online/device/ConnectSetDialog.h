#pragma once

#include <QDialog>

class PLC_Project;
class QDialogButtonBox;
class QLineEdit;

// "Communication settings": the IPv4 address of a PLC's Ethernet link.
class ConnectSetDialog : public QDialog
{
    Q_OBJECT
public:
    ConnectSetDialog(PLC_Project *plc, QWidget *parent = nullptr);

    QLineEdit *addressEdit() const { return m_address; }

public slots:
    void accept() override;

private:
    PLC_Project *m_plc = nullptr;
    QLineEdit *m_address = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
