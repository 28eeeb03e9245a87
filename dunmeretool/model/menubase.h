#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

class modulebase;
class moduleslot;

// The base of every parameter page of a module entry.
class menubase : public QWidget
{
public:
    explicit menubase(QWidget *parent = nullptr);

    virtual void setPageTitle(const QString &pageTitle);
    // The page's share of the module's parameter block.
    virtual QByteArray parameterData();
    virtual void restoreDefaults(bool updateEditors);
    // Reads the page's share from the front of bytes; returns the bytes it consumed.
    virtual int setParameterData(const QByteArray &bytes);
    virtual void activatePage();
    virtual void deactivatePage();
    virtual void retranslatePage(int language);
    virtual void moduleScanned(modulebase *entry);
    virtual int attachModule(modulebase *entry);
    virtual modulebase *pageModule() const;
    // Bytes the page adds to the coupler's input and output image.
    virtual int inputSize();
    virtual int outputSize();
    // Fresh records of the devices the page links to its module; the caller owns them.
    virtual QList<moduleslot *> linkedDevices();

    QString title;

protected:
    modulebase *attachedModule = nullptr;
};

// Returns after ms milliseconds in which a local event loop kept the window alive.
void waitMs(int ms);
