/*
 * Runs drivers that are loaded as shared libraries and turns their values into Qt signals.
 * startDriverPlugin finds, loads, checks and starts a library for each enabled connection and
 * stores each running one as a job of the worker; a timer then calls pollAll, and the drivers hand
 * values back through onDriverValue, which emits tagPublished. Writes go the other way: writeTag
 * looks up the job by tag and calls its driver. The drivers are given plain C pointers into byte
 * arrays owned by their job, so a job must outlive its instance.
 */
#include "DriverHost.h"

#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/HmiTagTypes.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <charconv>
#include <cstring>

namespace Hmi {

namespace {

// The pointer stays valid just as long as the array lives unchanged, so call this on arrays stored
// in the job, not on temporaries.
const char *textOf(const QByteArray &bytes)
{
    return bytes.constData(); // a QByteArray is never a null pointer and always zero-terminated
}

// "rw" and "W" pass; "r" and an empty text do not.
bool accessWritable(const QByteArray &access)
{
    return access.contains('w') || access.contains('W');
}

// The double of the shortest decimal that reads back as the float: a PLC's 0.1 stays 0.1, not
// 0.10000000149011612, and the value is a number wherever it goes (JSON has no float).
double widenedReal(float value)
{
    char text[32];
    // to_chars writes no terminating zero, so from_chars gets written.ptr as the end. Should the
    // text fail to be made, the plain widening set below stays.
    const auto written = std::to_chars(text, text + sizeof text, value);
    double wide = double(value);
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, wide);
    return wide;
}

} // namespace

bool driverValueType(const QString &dataType, HmiValueType *out, QString *error)
{
    return tagTypeDriverValue(dataType, out, error);
}

// An unknown quality code counts as bad, so a code this function does not know cannot pass as
// good.
QString driverQualityText(int quality)
{
    if (quality == HMI_QUALITY_GOOD)
        return QStringLiteral("good");
    if (quality == HMI_QUALITY_UNCERTAIN)
        return QStringLiteral("uncertain");
    return QStringLiteral("bad");
}

// Narrow integers are widened to int, while UINT32 stays unsigned because 4294967295 does not fit
// an int. An unknown type gives an invalid QVariant.
QVariant driverValueToVariant(const HmiValueView &view)
{
    switch (view.type) {
    case HMI_VALUE_BOOL:
        return QVariant(view.v.b);
    case HMI_VALUE_INT16:
        return QVariant(int(view.v.i16));
    case HMI_VALUE_UINT16:
        return QVariant(int(view.v.u16));
    case HMI_VALUE_INT32:
        return QVariant(int(view.v.i32));
    case HMI_VALUE_UINT32:
        return QVariant(uint(view.v.u32));
    case HMI_VALUE_REAL:
        return QVariant(widenedReal(view.v.f32));
    case HMI_VALUE_LREAL:
        return QVariant(view.v.f64);
    case HMI_VALUE_STRING:
        // An empty string from the driver is still a value: it becomes an empty, non-null byte
        // array and not the invalid QVariant of an unknown type.
        if (!view.v.str.text || view.v.str.length <= 0)
            return QVariant(QByteArray(""));
        return QVariant(QByteArray(view.v.str.text, view.v.str.length));
    default:
        return QVariant();
    }
}

// Called by a driver with the worker as context. Id, value and quality are copied into Qt types
// before the signal goes out, so the driver's memory needs to last only for the call.
void onDriverValue(void *context, const HmiTagUpdate *update)
{
    if (!context || !update || !update->tagId)
        return;
    auto *worker = static_cast<DriverWorker *>(context);
    emit worker->tagPublished(QString::fromUtf8(update->tagId), driverValueToVariant(update->value),
                              driverQualityText(update->quality), worker->sequence());
}

void onDriverValues(void *context, const HmiTagUpdate *updates, int count)
{
    if (!context || !updates)
        return;
    for (int i = 0; i < count; ++i)
        onDriverValue(context, &updates[i]);
}

// Folders are tried in their given order, subfolders included, and the first hit wins. For driver
// "abc-def" the file must be named tarnlink_abc_def, in upper or lower case, plus a library
// suffix; an empty result means not found. completeBaseName drops just the last suffix, so a name
// with an added version such as .so.1 does not match.
QString findDriverLibrary(const QStringList &folders, const QString &driver)
{
    QString base = QStringLiteral("tarnlink_") + driver;
    base.replace(QLatin1Char('-'), QLatin1Char('_'));
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            if (QLibrary::isLibrary(info.fileName())
                && info.completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
                return path;
        }
    }
    return QString();
}

DriverWorker::DriverWorker(QObject *parent) : QObject(parent) {}

DriverWorker::~DriverWorker()
{
    stopAll();
}

// Order matters: the timer stops first so that no further poll follows, and each instance is
// stopped and destroyed before its library is unloaded, because the api pointers lead into that
// library. The tag index holds positions in m_jobs and is emptied with it. Calling this again does
// nothing more.
void DriverWorker::stopAll()
{
    if (m_pollTimer)
        m_pollTimer->stop();
    m_tagIndex.clear();
    for (auto &job : m_jobs) {
        if (job->instance) {
            job->api.stop(job->instance);
            job->api.destroy(job->instance);
            job->instance = nullptr;
        }
        if (job->library)
            job->library->unload();
    }
    m_jobs.clear();
}

void DriverWorker::pollAll()
{
    // Raised here and in writeTag, so polls and writes share one rising number.
    ++m_seq;
    const long long now = QDateTime::currentMSecsSinceEpoch();
    bool errorsChanged = false;
    for (auto &job : m_jobs) {
        job->api.poll(job->instance, now);
        const int q = job->api.quality(job->instance);
        if (q != job->lastQuality) {
            job->lastQuality = q;
            emit qualityChanged(job->connection.id, driverQualityText(q));
        }
        // Each new reason once: a refused read or a lost link that stays so does not flood the log.
        const char *error = job->api.error ? job->api.error(job->instance) : nullptr;
        // Copied at once, with null taken as empty. An error that goes away is also reported, as
        // an empty text, but is not logged.
        const QByteArray text(error ? error : "");
        if (text != job->lastError) {
            job->lastError = text;
            if (!text.isEmpty())
                logWarn(QStringLiteral("driver %1: %2").arg(job->connection.id, QString::fromUtf8(text)));
            emit errorChanged(job->connection.id, QString::fromUtf8(text));
            errorsChanged = true;
        }
    }
    if (errorsChanged)
        emit scanStatsChanged(scanStats());
}

QJsonArray DriverWorker::scanStats() const
{
    QJsonArray stats;
    for (const auto &job : m_jobs) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), job->connection.id);
        o.insert(QStringLiteral("driver"), job->connection.driver);
        o.insert(QStringLiteral("mapped"), job->map.size());
        o.insert(QStringLiteral("active"), job->activeCount);
        o.insert(QStringLiteral("onDemand"), job->onDemand);
        o.insert(QStringLiteral("error"), QString::fromUtf8(job->lastError));
        stats.append(o);
    }
    return stats;
}

bool DriverWorker::writeTag(const QString &tagId, const QVariant &value, quint64 *seq)
{
    ++m_seq;
    // Set before the checks below, so the caller gets the number even when the write is refused.
    if (seq)
        *seq = m_seq;
    // If two connections map the same tag, the index holds the one started last, and the write
    // goes there.
    const auto found = m_tagIndex.constFind(tagId);
    if (found == m_tagIndex.constEnd())
        return false;
    DriverJob &job = *m_jobs[size_t(found.value())];
    int entry = -1;
    // tagTexts, accessTexts and map share one index, so the position found here serves all three.
    // If the tag is mapped twice on this connection, the first entry is used.
    for (int i = 0; i < job.map.size(); ++i) {
        if (QString::fromUtf8(job.tagTexts[i]) == tagId) {
            entry = i;
            break;
        }
    }
    if (entry < 0 || !accessWritable(job.accessTexts[entry]))
        return false;
    HmiValueView view;
    std::memset(&view, 0, sizeof view);
    view.type = job.map[entry].valueType;
    // Declared outside the switch because the view points into it until the driver's write
    // returns.
    QByteArray text;
    switch (view.type) {
    case HMI_VALUE_BOOL:
        view.v.b = value.toBool();
        break;
    case HMI_VALUE_INT16:
        view.v.i16 = int16_t(value.toInt());
        break;
    case HMI_VALUE_UINT16:
        view.v.u16 = uint16_t(value.toUInt());
        break;
    case HMI_VALUE_INT32:
        view.v.i32 = value.toInt();
        break;
    case HMI_VALUE_UINT32:
        view.v.u32 = value.toUInt();
        break;
    case HMI_VALUE_REAL:
        view.v.f32 = value.toFloat();
        break;
    case HMI_VALUE_LREAL:
        view.v.f64 = value.toDouble();
        break;
    case HMI_VALUE_STRING:
        text = value.type() == QVariant::ByteArray ? value.toByteArray() : value.toString().toUtf8();
        view.v.str.text = text.constData();
        view.v.str.length = text.size();
        break;
    default:
        return false;
    }
    return job.api.write(job.instance, job.map[entry].tagId, &view) != 0;
}

// Tells drivers that can read on demand which tags are needed now; others keep reading their whole
// map. If a driver refuses, its job falls back to all tags and is not asked again until
// startDriverPlugin builds it anew.
void DriverWorker::setActiveTags(const QSet<QString> &tags)
{
    for (auto &job : m_jobs) {
        if (job->onDemand) {
            std::vector<const char *> ids;
            for (int i = 0; i < job->map.size(); ++i)
                if (tags.contains(QString::fromUtf8(job->tagTexts[i])))
                    ids.push_back(job->map[i].tagId);
            if (job->api.setActive(job->instance, ids.data(), int(ids.size()))) {
                job->activeCount = int(ids.size());
            } else {
                job->onDemand = false;
                job->activeCount = job->map.size();
                logWarn(QStringLiteral("driver set_active failed, polling all: %1").arg(job->connection.id));
            }
        }
    }
    emit scanStatsChanged(scanStats());
}

// Must run in the worker's thread, since it creates and starts a timer as the worker's child. A
// connection that fails is reported as bad and skipped, so the others can still start. The result
// is true when at least one job runs or no connection is configured; if connections exist but all
// are disabled, it is false.
bool startDriverPlugin(DriverWorker *worker, const QVector<ConnectionDef> &connections, const QVector<TagDef> &tags,
                       int pollMs, const QStringList &roots, QString *error)
{
    worker->stopAll();
    // At least 5 ms: 0 and 5 both give 5, 6 gives 6.
    const int pollInterval = pollMs < 6 ? 5 : pollMs;
    // Drivers read a tag when its period has passed since the last read, and the poll
    // timer may fire a little early: without half a poll of slack a 200 ms tag polled
    // every 100 ms would wait for the third poll.
    const int slack = pollInterval / 2;
    QHash<QString, TagDef> tagLookup;
    for (const TagDef &t : tags)
        tagLookup.insert(t.id, t);

    for (const ConnectionDef &conn : connections) {
        if (!conn.enabled)
            continue;
        const QString path = findDriverLibrary(roots, conn.driver);
        if (path.isEmpty()) {
            emit worker->qualityChanged(conn.id, QStringLiteral("bad"));
            emit worker->errorChanged(conn.id, QStringLiteral("driver not found: %1").arg(conn.driver));
            logWarn(QStringLiteral("driver not found: %1 under %2").arg(conn.driver, roots.join(QLatin1Char(';'))));
            continue;
        }
        auto job = std::make_unique<DriverJob>();
        job->connection = conn;
        job->library = std::make_unique<QLibrary>(path);
        if (!job->library->load()) {
            emit worker->qualityChanged(conn.id, QStringLiteral("bad"));
            emit worker->errorChanged(conn.id, QStringLiteral("driver load failed: %1").arg(job->library->errorString()));
            logWarn(QStringLiteral("driver load failed: %1: %2").arg(path, job->library->errorString()));
            continue;
        }
        auto getApi = reinterpret_cast<HmiGetApiFunction>(job->library->resolve("tarnlink_get_api"));
        std::memset(&job->api, 0, sizeof job->api);
        // Tells the driver how large the table is before it fills it; zeroed first so that entries
        // it leaves out read as null.
        job->api.size = sizeof(HmiDriverApi);
        const HmiDriverApi &api = job->api;
        // Every required entry must lie inside what the driver filled: a short
        // table's remaining bytes are ours (zero) and are never trusted.
        if (!getApi || !getApi(HMI_DRIVER_API_VERSION, &job->api) || api.version != HMI_DRIVER_API_VERSION
            || api.size < HMI_DRIVER_API_MIN_SIZE || api.size > sizeof(HmiDriverApi) || !api.create
            || !api.destroy || !api.start || !api.stop || !api.poll || !api.write || !api.quality) {
            emit worker->qualityChanged(conn.id, QStringLiteral("bad"));
            emit worker->errorChanged(conn.id, QStringLiteral("driver ABI rejected: %1").arg(path));
            logWarn(QStringLiteral("driver ABI rejected: %1").arg(path));
            job->library.release(); // a rejected library stays mapped; only the loader object goes
            continue;
        }
        // setActive is optional: a driver with a shorter table can pass the check above but is
        // read in full.
        job->onDemand = api.size >= sizeof(HmiDriverApi) && api.setActive;

        // The UTF-8 copies live in the job because the driver gets bare pointers to them.
        job->idText = conn.id.toUtf8();
        job->driverText = conn.driver.toUtf8();
        job->linkText = conn.link.toUtf8();
        job->interfaceText = conn.interfaceName.toUtf8();
        job->hostText = conn.host.toUtf8();
        job->serialText = conn.serialPort.toUtf8();
        job->parityText = conn.parity.toUtf8();
        job->optionsText = QJsonDocument(conn.driverOptions).toJson(QJsonDocument::Compact);

        // A tag whose type no driver reads is left out of the map, never read as another type.
        QVector<ConnectionMapEntry> mapped;
        for (const ConnectionMapEntry &m : conn.maps) {
            TagDef def;
            // A mapped tag missing from the tag list is read as BOOL every 200 ms.
            def.type = QStringLiteral("BOOL");
            def.cycleMs = 200;
            const auto t = tagLookup.constFind(m.tag);
            if (t != tagLookup.constEnd())
                def = t.value();
            HmiValueType valueType = HMI_VALUE_BOOL;
            QString refusal;
            if (!driverValueType(def.type, &valueType, &refusal)) {
                logWarn(QStringLiteral("driver tag refused: %1: %2: %3").arg(conn.id, m.tag, refusal));
                continue;
            }
            HmiMapEntry e{};
            e.valueType = valueType;
            // A cycle of 200 ms with a 100 ms poll gives 200 - 50 = 150; a cycle of 40 would give
            // -10 and is raised to 1.
            e.periodMs = def.cycleMs < 2 ? 1 : qMax(1, def.cycleMs - slack);
            job->map.append(e);
            mapped.append(m);
        }
        for (const ConnectionMapEntry &m : qAsConst(mapped)) {
            job->tagTexts.append(m.tag.toUtf8());
            job->addressTexts.append(m.address.toUtf8());
            job->accessTexts.append(m.rw.toUtf8());
        }
        // Pointers are set after the lists are complete, and these must stay unchanged while the
        // driver runs.
        for (int i = 0; i < job->map.size(); ++i) {
            job->map[i].tagId = textOf(job->tagTexts[i]);
            job->map[i].address = textOf(job->addressTexts[i]);
            job->map[i].access = textOf(job->accessTexts[i]);
        }

        HmiDriverConfig cfg;
        std::memset(&cfg, 0, sizeof cfg);
        cfg.id = textOf(job->idText);
        cfg.description = textOf(job->driverText);
        cfg.link = textOf(job->linkText);
        cfg.interfaceName = textOf(job->interfaceText);
        cfg.host = textOf(job->hostText);
        cfg.port = conn.port;
        cfg.serialPort = textOf(job->serialText);
        cfg.baudRate = conn.baudRate;
        cfg.dataBits = conn.dataBits;
        cfg.stopBits = conn.stopBits;
        cfg.parity = textOf(job->parityText);
        cfg.station = conn.station;
        cfg.timeoutMs = conn.timeoutMs;
        cfg.reconnectMs = conn.reconnectMs;
        cfg.driverOptions = textOf(job->optionsText);
        HmiTagSink sink{worker, &onDriverValue, &onDriverValues};

        job->instance = api.create();
        const bool ok = job->instance
            && api.start(job->instance, &cfg, job->map.isEmpty() ? nullptr : job->map.constData(), job->map.size(),
                         &sink);
        if (!ok) {
            QString text = QStringLiteral("create failed");
            // The reason has to be read before destroy, as the call needs the instance.
            if (job->instance && api.error) {
                const char *e = api.error(job->instance);
                text = QString::fromUtf8(e ? e : "");
            }
            logWarn(QStringLiteral("driver start failed: %1: %2").arg(conn.id, text));
            if (job->instance) {
                api.destroy(job->instance);
                job->instance = nullptr;
            }
            emit worker->qualityChanged(conn.id, QStringLiteral("bad"));
            emit worker->errorChanged(conn.id, QStringLiteral("driver start failed: %1").arg(text));
            continue;
        }
        // A driver that runs with some tags refused says why in its error text.
        const char *note = api.error ? api.error(job->instance) : nullptr;
        job->lastError = QByteArray(note ? note : "");
        if (!job->lastError.isEmpty())
            logWarn(QStringLiteral("driver started with warnings: %1: %2").arg(conn.id, QString::fromUtf8(note)));
        emit worker->errorChanged(conn.id, QString::fromUtf8(job->lastError));
        // Every mapped tag counts as active until setActiveTags narrows the choice.
        job->activeCount = job->map.size();
        job->lastQuality = api.quality(job->instance);
        emit worker->qualityChanged(conn.id, driverQualityText(job->lastQuality));
        // The index that push_back gives the job below. Tags are entered only after a successful
        // start, so a failed connection adds none for writeTag to find.
        const int position = int(worker->m_jobs.size());
        for (const ConnectionMapEntry &m : qAsConst(mapped))
            worker->m_tagIndex.insert(m.tag, position);
        worker->m_jobs.push_back(std::move(job));
    }

    if (!worker->m_pollTimer) {
        worker->m_pollTimer = new QTimer(worker);
        QObject::connect(worker->m_pollTimer, &QTimer::timeout, worker, &DriverWorker::pollAll,
                         Qt::UniqueConnection);
    }
    worker->m_pollTimer->setInterval(pollInterval);
    worker->m_pollTimer->start();

    if (!worker->m_jobs.empty() || connections.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("no configured driver could be started");
    return false;
}

} // namespace Hmi
