#pragma once

#include "TagProvider.h"

#include <QObject>
#include <QStringList>
#include <QVector>
#include <memory>

namespace Hmi {

class DriverManager;

// Runs the driver plug-ins of the pack's connections and carries their values
// and link qualities into the tag bus and the connection table.
class PlcProvider : public QObject, public ITagProvider
{
    Q_OBJECT
public:
    explicit PlcProvider(const QString &packFolder, QObject *parent = nullptr);
    ~PlcProvider() override;

    QString name() const override { return QStringLiteral("plc"); }
    void start(TagBus *bus, const RuntimeConfig &config, ConnectionTable *connections, TagTable *tags) override;
    void stop() override;
    bool write(const QString &tagId, const QVariant &value) override;
    void setActiveTags(const QSet<QString> &tags) override;
    QJsonArray connectionStatus() const override;

    DriverManager *manager() const { return m_manager.get(); }

private:
    void onQuality(const QString &connectionId, const QString &quality);

    QString m_packFolder;
    TagBus *m_bus = nullptr;
    ConnectionTable *m_connections = nullptr;
    std::unique_ptr<DriverManager> m_manager;
};

// Where driver libraries are looked for, first match first: TARNLINK_ROOT,
// the pack's "drivers", the pack location when nothing came before, and the
// program's own "drivers".
QStringList driverSearchFolders(const QString &packFolder, const QString &packLocation, const QString &appFolder);

// The connections the manager starts: disabled ones dropped, in offline mode
// only "local" ones kept (the others marked "bad"), "local" ones first.
QVector<ConnectionDef> driverCandidates(ConnectionTable &connections, bool offline);

} // namespace Hmi
