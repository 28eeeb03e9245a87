#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class EipDeviceItem;
class Fieldbusplugins;

// Routes a user edit of a device setting: (device, the edit, its undo text).
using EipChangeRecorder = std::function<void(EipDeviceItem *, std::function<void()>, const QString &)>;

// The device pages of the bus editor; their content is filled in by the pages themselves.
class EipGeneralPage : public QWidget
{
    Q_OBJECT
public:
    explicit EipGeneralPage(QWidget *parent);
    void setDevice(EipDeviceItem *device);
    EipDeviceItem *device() const;
    EipChangeRecorder changeRecorder;
signals:
    void deviceIpEdited(EipDeviceItem *device);
private:
    QPointer<EipDeviceItem> m_device;
};

class EipConnectionPage : public QWidget
{
    Q_OBJECT
public:
    explicit EipConnectionPage(QWidget *parent);
    void setDevice(EipDeviceItem *device);
    EipDeviceItem *device() const;
    int currentDataTab() const { return m_dataTab; }
    void setCurrentDataTab(int index) { m_dataTab = index; }
    int currentConnectionRow() const { return m_row; }
    void selectConnectionRow(int row) { m_row = row; }
    EipChangeRecorder changeRecorder;
private:
    QPointer<EipDeviceItem> m_device;
    int m_dataTab = 0;
    int m_row = -1;
};

class EipIoMappingPage : public QWidget
{
    Q_OBJECT
public:
    explicit EipIoMappingPage(QWidget *parent);
    void setPlugin(Fieldbusplugins *plugin);
    void setDevice(EipDeviceItem *device, bool assignAddresses);
    bool showsDevice(EipDeviceItem *device) const;
    void refresh() {}
    EipChangeRecorder changeRecorder;
private:
    Fieldbusplugins *m_plugin = nullptr;
    QPointer<EipDeviceItem> m_device;
};

class EipInformationPage : public QWidget
{
    Q_OBJECT
public:
    explicit EipInformationPage(QWidget *parent);
    void setDevice(EipDeviceItem *device);
private:
    QPointer<EipDeviceItem> m_device;
};
