#pragma once

#include "ModuleData.h"

#include <QByteArray>
#include <QDomNode>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class menubase;

// The catalogue part of a rack position: the module's attributes, its
// parameter pages and its I/O variables.
class ModuleBase
{
public:
    ModuleBase();
    ModuleBase(const QString &name, const QString &family);
    ~ModuleBase();
    ModuleBase(const ModuleBase &) = delete;
    ModuleBase &operator=(const ModuleBase &) = delete;

    int kind = 2; // 0 main module, 1 sub-module, 2 empty slot
    QString name;
    QString text;
    QString family;
    QString picturePath;
    QString versionText;
    QList<QPointer<menubase>> pages;
    QList<ModuleDataPtr> ioVariables;
    int parameterLength = 0;
    int maxSlots = 32;
    int maxLeftSlots = 0;
    int maxInputSize = 0;
    int maxOutputSize = 0;
    quint32 identNumber = 0xFFFFFFFFu;
    int state = 3;
    QStringList ioKinds;

    void loadCatalogEntry();
    void readPages(const QDomNode &moduleElement, const QDomNode &valueList);
    void readParameters(const ModuleDataPtr &variable, const QDomNode &block, const QDomNode &valueList);
    menubase *findMenu(const QString &name) const;

    // Why the catalogue gave nothing for this module; empty when it did.
    QString catalogProblem() const { return m_catalogProblem; }

private:
    QString m_catalogProblem;
};

QString parameterBytesToText(const QByteArray &bytes);
QByteArray parameterBytesFromText(const QString &text);
