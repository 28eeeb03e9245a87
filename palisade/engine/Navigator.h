#pragma once

#include <palisade/shell/PackIndex.h>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Hmi {

// The current page, the history of pages left and the popup stack of every
// display channel; a channel is open while it has a current page. It checks
// no access and runs no scripts: the engine does both around it.
class Navigator : public QObject
{
    Q_OBJECT
public:
    explicit Navigator(QObject *parent = nullptr);

    void setPack(const PackIndex *pack);
    QString missingScreenPolicy = QStringLiteral("stay");

    bool hasScreen(const QString &screenId) const;
    bool gotoScreen(const QString &channel, const QString &screenId);
    bool openPopup(const QString &channel, const QString &popupId);
    bool closePopup(const QString &channel);
    void clearPopups(const QString &channel);
    bool prevScreen(const QString &channel);
    void bootChannel(const QString &channel, const QString &screenId);
    void removeChannel(const QString &channel);
    QStringList channels() const;
    QString currentScreen(const QString &channel) const;
    QString previousScreen(const QString &channel) const;
    QString topPopup(const QString &channel) const;
    QStringList history(const QString &channel) const { return m_histories.value(channel); }
    QStringList popups(const QString &channel) const { return m_popups.value(channel); }

signals:
    void screenChanged(QString channel, QString screenId);
    void popupChanged(QString channel, QString popupId);

private:
    const PackIndex *m_pack = nullptr;
    QHash<QString, QString> m_current;
    QHash<QString, QStringList> m_histories;
    QHash<QString, QStringList> m_popups;
};

} // namespace Hmi
