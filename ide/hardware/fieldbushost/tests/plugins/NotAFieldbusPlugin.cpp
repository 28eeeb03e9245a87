// A Qt plug-in whose root object does not implement the fieldbus interface.
#include <QObject>
#include <QtPlugin>

class NotAFieldbusPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.corvid.Fieldbusplugins/2.0" FILE "TestFieldbusPlugin.json")
};

#include "NotAFieldbusPlugin.moc"
