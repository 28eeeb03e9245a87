#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QComboBox;
class menubase;

// Operations the hardware dialogs share with the hardware frame and the pulse wizard.

// Every parameter entry of exactly that channel back to its default; no entry is made.
void resetGroupChannel(menubase *page, int channel);
// The trimmed, upper-cased texts of the selectors that choose a port (data not 0).
void collectSelectedPortNames(QSet<QString> &names, const QList<QComboBox *> &selectors);

// One allowed value of a port parameter; value 0 is no port.
struct PortOption
{
    QString text;
    int value = 0;
};

QList<PortOption> menuPortOptions(const menubase *menu, const QString &parameterName, bool includeNone);
PortOption defaultPortOption(const menubase *menu, const QString &parameterName);
PortOption findPortOption(const menubase *menu, const QString &parameterName, const QString &portText);
QStringList menuPortOptionTexts(const menubase *menu, const QString &parameterName);
// Adds the ports the menu's role parameters give one channel.
void addMenuChannelPorts(const menubase *menu, int channel, QSet<QString> *ports);
