#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace Hmi {

struct ServicesConfig;

// A tag value as a service reads it from the host.
struct ServiceTagValue
{
    bool found = false;
    QVariant value;
    QString quality;
    qint64 timestampMs = 0;
};

// A write a service asks the host for, with the level it writes at and the
// names the engine records as its origin.
struct ExternalWriteRequest
{
    QString tag;
    QVariant value;
    int level = 0;
    QString source;
    QString origin;
    // The address of the client's connection, where it has one: refusals and new clients are
    // counted by it, whatever port each connection comes from.
    QString peer = QString();
    // Every check and nothing written: a request of several values asks this for each first, so
    // that a refused one leaves the others unwritten too.
    bool checkOnly = false;
};

// The outcome of a write request as the host answers it. NotAValue: the value is not one of the
// tag's type (a text that is no number); OutOfRange: outside the tag's type or its min and max.
enum class [[nodiscard]] ExternalWriteStatus : int {
    Written = 0,
    Denied = 1,
    Failed = 2,
    Busy = 3,
    NotAValue = 4,
    OutOfRange = 5,
};

// The host's values of a fixed list of tags that a service reads again and again (its address map), read
// together: the host finds the tags once, and again only after its own tags changed. Used on one thread.
class ServiceTagReader
{
public:
    // The tags of one read, each at its place in the list the reader was made for: valid only within the call
    // they are given to, and only at the places asked. A tag the host does not know reads as no value of no quality.
    struct Values
    {
        const QVariant *const *value;
        const QString *const *quality;
    };
    using Take = std::function<void(const Values &values)>;
    virtual ~ServiceTagReader() = default;
    // Gives the tags at places (positions in the list; -1 for none) to take, all from one look at the host's
    // values; take must not call the host.
    virtual void read(const int *places, int count, const Take &take) = 0;
};

// The host's callbacks; an empty member means the host does not offer it.
struct ServiceHooks
{
    std::function<ServiceTagValue(const QString &tag)> readTag;
    // A reader of the tags named; without it, serviceTagReader reads each tag through readTag.
    std::function<std::unique_ptr<ServiceTagReader>(const QStringList &tags)> tagReader;
    std::function<int(const ExternalWriteRequest &request, QString *error)> requestWrite;
    QString packDir;
};

// One service of a plug-in library. Host and plug-ins are built from the same
// headers and compiler; the interface version is the only check.
class ServicePlugin
{
public:
    virtual ~ServicePlugin() = default;
    // The service reads its own section; the host does not use the result.
    virtual bool start(const ServicesConfig &config, const ServiceHooks &hooks) = 0;
    virtual void stop() = 0;
    virtual QJsonObject statusJson() const = 0;
};

// Log levels of the callback: 0 error, 1 warning, 2 information, 3 debug.
using ServiceLogCallback = void (*)(int level, const QString &message);
using ServiceCreateFunction = ServicePlugin *(*)(int version, ServiceLogCallback log);

constexpr int kServicePluginVersion = 3;

} // namespace Hmi
