#pragma once

#include <QDialog>
#include <QPointer>

class IpAddressEdit;
class QLabel;
class module;

// Writes a new IP address, gateway and mask into a coupler over the module link.
class IPModfiy_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit IPModfiy_Dialog(module *coupler, QWidget *parent = nullptr);

    // The 12 bytes of the three addresses, first octet first.
    static QByteArray networkBlock(const QString &ip, const QString &gateway, const QString &mask);

private slots:
    void on_pushButton_clicked();

private:
    QPointer<module> coupler;
    IpAddressEdit *ipField;
    IpAddressEdit *maskField;
    IpAddressEdit *gatewayField;
    QLabel *info;
};
