/*
 * Declares the base of the group pages, which keeps the parameter data and codes it as bytes;
 * General builds its fields on top.
 */
#pragma once

#include "ModuleData.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class ModuleBase;

// A parameter group of a module: its values for every channel and their bytes.
class menubase : public QWidget
{
    Q_OBJECT
public:
    explicit menubase(QWidget *parent = nullptr);

    QString name;
    // While this is null, parsing returns 0 and buildBytes gives an empty array.
    ModuleDataPtr data;
    bool showAsTab = true;
    bool inModuleConfig = false;
    ModuleBase *store = nullptr;

    virtual void setGroupName(const QString &text);
    // Bytes consumed.
    virtual int parseAllChannels(const QByteArray &bytes);
    // The bytes start with this channel's first parameter, whatever the channel's number.
    virtual int parseChannel(const QByteArray &bytes, int channel);
    virtual QByteArray buildBytes();
    virtual void restoreDefaults(bool selected);
    virtual void pageShown();
    virtual void pageHidden();
    virtual int attachStore(ModuleBase *moduleStore);

private:
    int parseChannelAt(const QByteArray &bytes, int channel, int position);
};
