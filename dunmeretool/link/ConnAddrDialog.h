#pragma once

#include <QDialog>

class IpAddressEdit;
class QComboBox;
class QRadioButton;

// Chooses how a coupler is reached: over the network, a COM port, or not at all.
class ConnAddrDialog : public QDialog
{
    Q_OBJECT
public:
    ConnAddrDialog(const QString &address, QWidget *parent = nullptr);

    QString address() const;
    int addressKind() const;

private slots:
    void onModeChanged();
    void onOkClicked();

private:
    QRadioButton *network;
    QRadioButton *serial;
    QRadioButton *none;
    IpAddressEdit *ipField;
    QComboBox *ports;
};
