#pragma once

#include "PeerExchangeConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class PLC;
class QXmlStreamWriter;

// What the data sharing reads of a project: its PLCs in project order, the
// settings it may change, and how to mark the project modified.
struct PeerExchangeProject
{
    QList<PLC *> plcs;
    PeerExchangeConfig *settings = nullptr;
    std::function<void()> markModified;
    // Stores an edited record in the project (the stations follow its PLCs).
    std::function<void(const PeerExchangeConfig &)> store;

    QStringList plcNames() const;

    PLC *findPlc(const QString &name) const; // exact name
};

// One directed exchange from a publishing PLC to a subscribing PLC.
struct PeerLink
{
    QString owner;
    QString publisher;
    QString publisherAddress;
    int bits = 0;
    QString subscriber;
    QString subscriberAddress;
    int period = 10;
    int timeout = 500;
    int onTimeout = 0;
    QByteArray safeValue;
};

struct PeerAddress
{
    bool ok = false;
    QChar area;
    int index = 0;
    int count = 1;
};

struct PeerSubscriber
{
    QString name;
    int station = 0;
    QString address;
    QChar area;
    int index = 0;
    int count = 0;
    int timeout = 500;
    int onTimeout = 0;
    QByteArray safeValue;
};

// One publish channel.
struct PeerTopic
{
    QString publisher;
    int publisherStation = 0;
    int period = 10;
    QString address;
    QChar area;
    int index = 0;
    int count = 0;
    int bits = 0;
    int topicId = 0;
    QList<PeerSubscriber> subscribers;
};

struct PeerExchangeModel
{
    QList<PeerTopic> topics;
    QStringList errors;
    QStringList warnings;
    bool enabled = false;
    QByteArray rootKey;
};

namespace PeerExchangePsnet {

QString message(const char *text, const QString &a = QString(), const QString &b = QString(),
                const QString &c = QString());

QList<PeerLink> collectLinks(const PeerExchangeProject *project, QStringList &errors);
QString normalizeAddress(const QString &text);
PeerAddress parseAddress(const QString &text, int bits, QString *normalized = nullptr);
QList<PeerTopic> buildTopics(const PeerExchangeConfig &settings, const QList<PeerLink> &links, QStringList &errors);
// False when the ids ran out.
bool assignTopicIds(const PeerExchangeConfig &settings, QList<PeerTopic> &topics);
int stationIdOf(const PeerExchangeConfig &settings, const QString &plcName);

QByteArray generateRootKey();
bool parseRootKey(const QString &text, QByteArray *bytes = nullptr);
void ensureRootKey(PeerExchangeConfig &settings);
void regenerateRootKey(PeerExchangeConfig &settings);
QString rootKeyFingerprint(const QString &text);
int subscriberMinimumPeriod(const PeerExchangeProject *project, const QString &plcName);

PeerExchangeModel buildModel(PeerExchangeConfig *settings, const QList<PeerLink> &links,
                             const PeerExchangeProject *project, const QStringList &errors,
                             const QStringList &warnings);
void validate(const PeerExchangeConfig &settings, const QList<PeerTopic> &topics, QStringList &errors,
              QStringList &warnings);
void validateProject(const PeerExchangeProject *project, QStringList &errors, QStringList &warnings);
// Asks the user about warnings; false refuses the download.
bool checkBeforeDownload(const PeerExchangeProject *project);

QByteArray hkdfSha256(const QByteArray &salt, const QByteArray &inputKey, const QByteArray &info, int length);
QByteArray deriveStationKey(const QByteArray &rootKey, int stationId);
QString verifyKeyList(const PeerExchangeConfig &settings, const QByteArray &rootKey, const QString &plcName,
                      const PeerExchangeModel &model, QStringList &errors);
void writeSection(QXmlStreamWriter &writer, const PeerExchangeConfig &settings, const QByteArray &rootKey,
                  const QString &plcName, const PeerExchangeModel &model, bool enabled, QStringList &errors);
// The PS element of a PLC's program configuration; without a project the
// disabled form.
void writeProgCfgSection(QXmlStreamWriter &writer, const QString &plcName, const PeerExchangeProject *project);

} // namespace PeerExchangePsnet
