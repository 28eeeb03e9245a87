#pragma once

#include <palisade/history/HistoryStore.h>
#include <palisade/shell/PackModelFiles.h>

#include <QJsonArray>
#include <QObject>
#include <QVector>

namespace Hmi {

class TagBus;

// Turns tag values into alarms: the active list, acknowledgements and the
// bounded history, kept in the history store when alarm persistence is on.
class AlarmEngine : public QObject
{
    Q_OBJECT
public:
    explicit AlarmEngine(QObject *parent = nullptr);

    void setDefinitions(const QVector<AlarmDef> &definitions);
    void setMaxHistory(int n);
    void loadHistory();
    void evaluate(const TagBus *bus);
    bool acknowledge(const QString &id, const QString &userId);
    // A condition of the runtime itself, not of the pack's alarms (its history not recorded, …): active while
    // it holds, with the message given; gone into the history when it ends.
    void setSystemAlarm(const QString &id, const QString &message, bool holds);
    QJsonArray activeJson() const;
    QVector<AlarmRecord> historyQuery(const QString &severities, const QString &group) const;
    QJsonArray historyJson(const QString &severities, const QString &group) const;
    const AlarmDef *findDefinition(const QString &id) const;
    static bool condition(const AlarmDef &def, const TagBus *bus);

    QVector<AlarmDef> definitions;
    QVector<AlarmRecord> active;
    QVector<AlarmRecord> history;
    QString historyPath;
    int maxHistory = 200;
    bool persist = false;
    HistoryStore *store = nullptr;

signals:
    void alarmsChanged();
    void alarmRaised(QString id, bool sound);

private:
    void moveToHistory(const AlarmRecord &record);
    void saveHistoryFile() const;
    bool storeOpen() const { return store && store->isOpen; }
};

} // namespace Hmi
