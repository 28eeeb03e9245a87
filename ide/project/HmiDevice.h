#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <tavrel/model/HmiModel.h>

#include <functional>
#include <map>
#include <vector>

class Framebase;
class ProjectMag;
class ProjectTree;
class QDomDocument;
class QDomElement;
class QMenu;
class QTreeWidgetItem;

struct HmiDeviceDriver
{
    QString id;
    QString path;    // relative to the description folder, may hold "{version}"
    QString profile; // address schema file, relative or absolute
};

struct HmiDevicePort
{
    QString kind; // "ethernet", "rs232" or "rs485"
    QString name;
    int maxConnections = 1;
};

// Registry keys compare without regard to case.
struct HmiCaseLess
{
    bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

// An HMI operator panel of the project: its identity, the device description
// it was made from (display, ports, drivers), the one frame that edits its
// HMI project, its project tree node and the screen editors opened from it.
class HmiDevice : public QObject
{
    Q_OBJECT
public:
    // The frame the devices get comes from the HMI designer's "hmi.makeDeviceFrame" command.
    // The device list the descriptions are read from; empty for the installed one.
    static void setDeviceListDir(const QString &folder);

    HmiDevice(ProjectMag *project, const QString &name, const QString &family, const QString &type,
              unsigned productCode);
    ~HmiDevice() override;

    void loadDescription();
    void attachToTree(ProjectTree *tree, QTreeWidgetItem *parent);
    // What could not be read of its HMI project, for the user.
    QStringList load(const QDomElement &device);
    // False, with the reason, when the HMI project could not be saved.
    bool save(QDomDocument *document, QDomElement &devices, const QString &folder, QString *error = nullptr) const;
    QString treeCaption() const;
    // The context menu of the node; the caller owns it.
    QMenu *buildMenu();
    void showPropertiesDialog();

    void registerEditor(Framebase *editor);
    void unregisterEditor(Framebase *editor);
    QObject *frameForPath(const QString &path) const;
    Framebase *findFrame(const QString &path) const;

    QStringList driverIds() const;
    const HmiDeviceDriver *findDriver(const QString &id) const;
    QString descriptionFile() const;
    QString descriptionFolder() const;
    QStringList driverVersions(const QString &driverId) const;
    // The address schema of a driver: its own profile, else the default one of its id.
    HmiAddressSchema addressSchemaForDriver(const QString &driverId) const;
    const std::map<QString, Framebase *, HmiCaseLess> &registeredEditors() const { return editorRegistry; }

    ProjectMag *project = nullptr;
    ProjectTree *tree = nullptr;
    QTreeWidgetItem *treeItem = nullptr;
    Framebase *frame = nullptr;
    QString name;
    QString family;
    QString type;
    QString label;
    QString comment;
    unsigned productCode = 0;
    int displayWidth = 800;
    int displayHeight = 480;
    int colorDepth = 16;
    QStringList builtinDriverIds;
    std::vector<HmiDeviceDriver> drivers;
    std::vector<HmiDevicePort> ports;

public slots:
    void deviceMenu();
    void refreshTreeCaption();

private:
    std::map<QString, Framebase *, HmiCaseLess> editorRegistry;
};

// The description of a family and type read without a device, for the HMI of a PLC.
QStringList hmiDeviceDriverIds(const QString &family, const QString &type);
std::vector<HmiDeviceDriver> hmiDeviceDrivers(const QString &family, const QString &type);
// "profiles/<id>/address.schema.json", id lower case with '_' for '-'; empty
// for an empty id and for "implicit" and "local".
QString hmiDefaultDriverProfile(const QString &driverId);
