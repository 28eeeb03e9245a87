#pragma once

#include <QList>
#include <QObject>
#include <QString>

// A device or sub-module of a device catalogue or of a linked device list.
class moduleslot : public QObject
{
    Q_OBJECT
public:
    explicit moduleslot(const QString &name);
    // A copy of a catalogue record, without its place, children or marks.
    explicit moduleslot(const moduleslot *entry);
    ~moduleslot() override;

    // The first child named exactly name, or null.
    moduleslot *findChild(const QString &childName) const;

    QString name;
    int typeCode = 0;
    QString text;
    QString pixmapPath;
    QString family;
    int inputLen = 0;
    int outputLen = 0;
    int scanTime = 10;
    int maxSlotNum = 255;
    int maxInputSize = 255;
    int maxOutputSize = 255;
    moduleslot *parentSlot = nullptr;
    QList<moduleslot *> children;  // owned
    int slot = 0;
    int subSlot = 0;
    QString ip;
    bool modified = false;
    bool missing = false;
};
