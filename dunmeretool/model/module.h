#pragma once

#include "IoPoint.h"
#include "moduleFrame.h"

#include <QByteArray>
#include <QList>

class QDomDocument;
class QTabWidget;
class submodule;

// A coupler (main module) with the sub-modules in its slots.
class module : public moduleFrame
{
    Q_OBJECT
public:
    module(const QString &name, const QString &folder);
    ~module() override;

    // The serial port of a serial coupler, else the IP address, "0.0.0.0" when unset.
    QString connectionAddress() const;
    void setNetwork(const QString &address);
    void resetNetwork();
    void setSerial(const QString &port);
    void setIp(const QString &address);
    void setOnline();
    void setOffline();
    void updateTreeText();

    // Shows the frame's caption and adds it to the coupler's picture strip.
    void attachToShowForm(moduleFrame *frame);
    submodule *addSubmodule(const QString &name, const QString &folder, int slot);
    bool removeSubmodule(submodule *sub);
    void moveSubmodule(int from, int to);
    void applySubmoduleOrder(const QList<submodule *> &order);

    void buildIoPoints();
    // Fills an unknown inlen or outlen from the catalogue's data points of the coupler.
    void takeCatalogueImageLengths();
    int inputTotalSize() const;
    int outputTotalSize() const;

    // The pages' bytes of the coupler, then of each sub-module in slot order.
    QByteArray parameterBlock() const;
    void setParameterBlock(const QByteArray &bytes);
    void restoreAllDefaults();
    void addPictureTab(QTabWidget *tabs);

    // The coupler's "module" element with its sub-modules and parameter bytes.
    QString elementText() const;
    bool mergeIntoDocument(QDomDocument &document) const;
    // The host's block: the element under a "ZuDevaZevo" root, compact.
    QByteArray toXmlBytes() const;
    // Keeps a block the tool could not read whole: until the coupler changes,
    // toXmlBytes returns it as it came.
    void keepOriginalBlock(const QByteArray &block);

    QList<IoPoint *> ioPoints;
    QString ip;
    QString mask;
    QString gateway;
    QString inlen;
    QString outlen;
    QString Paralen;
    QString softwareVer;
    QString backbusVer;
    int subnum = 0;
    QList<submodule *> submodules;
    bool online = false;
    // The last scan's word on slots where the station's modules are not these; empty when alike.
    QString stationDifference;
    int downloadSelected = 0;
    int firmwareSelected = 0;
    QByteArray firmwareImage;
    QByteArray firmwareHeader;

private:
    QByteArray composedXmlBytes() const;
    QList<QWidget *> stripFrames() const;

    QByteArray originalBlock;
    QByteArray originalComposed;
};
