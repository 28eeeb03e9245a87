#pragma once

#include "DataItem.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDomElement;
class menubase;
class modulePrms;
struct ValueItem;

// The catalogue-backed data of one module entry, coupler or sub-module.
class modulebase
{
public:
    enum CONNEST_TYPE { CONNEST_NET = 0, CONNEST_UART = 1 };

    // Reads the family's catalogue and makes the type's pages.
    modulebase(const QString &name, const QString &folder);
    ~modulebase();
    modulebase(const modulebase &) = delete;
    modulebase &operator=(const modulebase &) = delete;

    int kind = 0;  // 0 coupler, 1 sub-module
    CONNEST_TYPE connesttype = CONNEST_NET;
    QString name;
    QString showName;
    QString description;
    QString folder;
    QString pixmapPath;
    QList<modulePrms *> params;
    QStringList menus;
    QList<menubase *> pages;
    QList<DataItem> dataPoints;
    int paramLen = 0;
    int maxSlotNum = 255;
    int maxInputSize = 255;
    int maxOutputSize = 255;
    int typeCode = 0;
    QString mac;
    QString connAddr;
    QString uartcom;
    int language = 255;

    // Applies the family's language file: 1 English, every other value Chinese.
    void loadTranslation(int language);

private:
    void loadCatalogue();
    void readModuleElement(const QDomElement &element, const QDomElement &valueTables);
};

// The items of every value table below tables whose ID is id, in file order.
QList<ValueItem> readValueItems(const QDomElement &tables, const QString &id);

Q_DECLARE_METATYPE(modulebase::CONNEST_TYPE)

// True when the family catalogue gives the type a connection of its own (a coupler).
bool declaresOwnConnection(const QString &type, const QString &family);
