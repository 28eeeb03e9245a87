#include "EipScanRuntime.h"

#include <firmware/ConfigXmlDocument.h>
#include <firmware/MessageStore.h>
#include <firmware/ModuleImage.h>
#include <firmware/OperandText.h>
#include <firmware/OsLayer.h>
#include <firmware/SimulatorSettings.h>
#include <firmware/StoredFiles.h>
#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>

#include <QtDebug>

#include <cstring>
#include <iterator>

namespace eipScanner {

namespace {

constexpr quint16 kScannerStatusBit = Device::sm(84);
constexpr int kParkWaitMs = 3000;
constexpr int kConnectTimeoutMs = 1000;
constexpr int kTemporarySessionMs = 200;
constexpr int kImageEnd = 0x6800;
// The scanner gives every adapter 32 packet intervals of silence, whatever the section asks.
constexpr quint8 kTimeoutMultiplier = 3;

void criticalAndDiagnosis(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
void criticalAndDiagnosis(const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCritical("%s", text);
    diagnosisLog("%s", text);
}

int deviceNumber(const QByteArray &text, QByteArray *letters)
{
    char name[16] = {};
    long number = 0;
    if (text.isEmpty() || !splitOperandText(text.constData(), name, sizeof name, &number))
        return -1;
    *letters = QByteArray(name);
    return int(number);
}

// A DS address: an M device whose bit address resolves.
bool statusBitAddress(const QByteArray &text, quint16 *bit)
{
    QByteArray t = text.trimmed();
    if (t.startsWith('m'))
        t[0] = 'M';
    QByteArray letters;
    if (deviceNumber(t, &letters) < 0 || letters != "M")
        return false;
    const quint16 address = parseBitOperandText(t.constData());
    if (!address)
        return false;
    *bit = address;
    return true;
}

// The key's values as numbers. A text that is no number of the field's width (a
// hexadecimal EDS value, a cut one) counts as 0, as it does for the IDE's keyed
// vendor, so a strict check refuses the adapter and compatible keying ignores it.
ElectronicKey readElectronicKey(const EipScanKeying &k, const QByteArray &device)
{
    const struct
    {
        const QString &text;
        const char *name;
        quint32 maximum;
    } values[] = {{k.productCode, "pd", 0xFFFF},
                  {k.majorRevision, "mj", 0xFF},
                  {k.minorRevision, "mn", 0xFF},
                  {k.deviceType, "dt", 0xFFFF},
                  {k.vendorId, "vi", 0xFFFF}};
    quint32 numbers[std::size(values)] = {};
    for (size_t i = 0; i < std::size(values); ++i) {
        if (!values[i].text.isEmpty() && !eipScanKeyingNumber(values[i].text, values[i].maximum, &numbers[i]))
            qWarning("EIP config: electronic key %s=%s of device %s is not a number from 0 to %u, taken as 0\n",
                     values[i].name, values[i].text.toUtf8().constData(), device.constData(),
                     unsigned(values[i].maximum));
    }
    ElectronicKey key;
    key.productCode = quint16(numbers[0]);
    key.majorRevision = quint8(numbers[1]);
    key.minorRevision = quint8(numbers[2]);
    key.deviceType = quint16(numbers[3]);
    key.vendorId = quint16(numbers[4]);
    key.keyingOff = k.compatible;
    key.present = true;
    return key;
}

} // namespace

// ---- configuration ---------------------------------------------------------------------

int Eip_Module::mapOutSize() const
{
    int n = 0;
    for (const IoMapEntry &e : ioMap)
        n += e.output ? e.width * e.count : 0;
    return n;
}

int Eip_Module::mapInSize() const
{
    int n = 0;
    for (const IoMapEntry &e : ioMap)
        n += e.output ? 0 : e.width * e.count;
    return n;
}

EipScanReadResult readScanSection(const char *fileName)
{
    EipScanSectionReader reader;
    const int result = configXmlParseEvents(
        fileName, nullptr,
        [](void *user, const char *name, const char **attributes) {
            static_cast<EipScanSectionReader *>(user)->startElement(name, attributes);
        },
        [](void *user, const char *) { static_cast<EipScanSectionReader *>(user)->endElement(); }, &reader);
    if (result != ConfigXmlOk)
        reader.notWellFormed(QStringLiteral("Failed to open EIP config file"));
    return reader.result();
}

bool parseConnectionParameters(const EipConnectionParameters &section, const ElectronicKey &key,
                               ConnectionParameters &p)
{
    if (section.o2tNetworkConnectionParams > 0xFFFF || section.t2oNetworkConnectionParams > 0xFFFF) {
        criticalAndDiagnosis("EIP config: o2p/t2p exceed the 16-bit standard Forward Open format (o2p=%lu t2p=%lu). "
                             "Large Forward Open is not supported, keep each direction within %u bytes.\n",
                             static_cast<unsigned long>(section.o2tNetworkConnectionParams),
                             static_cast<unsigned long>(section.t2oNetworkConnectionParams),
                             unsigned(kMaxStandardSize));
        return false;
    }
    p = section;
    p.connectionTimeoutMultiplier = kTimeoutMultiplier;
    p.takeKeyedVendor(key.vendorId);
    return true;
}

bool parseIoMapEntry(const EipScanIoMapEntry &e, IoMapEntry &out)
{
    out = IoMapEntry();
    out.output = e.output ? 1 : 0;
    const int itemBytes = eipScanItemBytes(e.dataType);
    out.kind = itemBytes == 1 ? ModuleImage::Bits : itemBytes == 4 ? ModuleImage::DoubleWords : ModuleImage::Words;
    out.width = quint8(itemBytes);
    const QByteArray text = e.address.toUtf8();
    QByteArray address = text;
    int count = 1;
    const int dots = text.indexOf("..");
    if (dots >= 0) {
        address = text.left(dots);
        QByteArray firstLetters, lastLetters;
        const int first = deviceNumber(address, &firstLetters);
        const int last = deviceNumber(text.mid(dots + 2), &lastLetters);
        if (first >= 0 && last >= first)
            count = last - first + 1;
    }
    if (address.isEmpty() || address.size() > 15) {
        qInfo("EIP IOMap skip: bad address ad=%s\n", text.constData());
        return false;
    }
    std::memcpy(out.address, address.constData(), size_t(address.size()));
    out.count = quint16(qMin(count, 65535));
    return true;
}

std::vector<IoMapEntry> parseIoMap(const QVector<EipScanIoMapEntry> &section, const QByteArray &moduleName)
{
    std::vector<IoMapEntry> entries;
    int lastIndex[2] = {-1, -1};
    unsigned usable = 0;
    for (const EipScanIoMapEntry &m : section) {
        IoMapEntry entry;
        if (!parseIoMapEntry(m, entry))
            continue;
        ++usable;
        int &last = lastIndex[entry.output];
        if (last >= 0) {
            IoMapEntry &kept = entries[size_t(last)];
            const int keptOffset = parseWordOperandText(kept.address);
            const int newOffset = parseWordOperandText(entry.address);
            const int count = kept.count + entry.count;
            const int end = keptOffset + count * kept.width;
            if (kept.kind == entry.kind && kept.width == entry.width && kept.kind != ModuleImage::Bits
                && keptOffset && newOffset && newOffset == keptOffset + kept.count * kept.width && count <= 65535
                && count * kept.width <= 65535 && end <= kImageEnd) {
                kept.count = quint16(count);
                continue;
            }
        }
        entries.push_back(entry);
        last = int(entries.size()) - 1;
    }
    qInfo("EIP IOMap parsed name=%s: %u <m> -> %u entries (cap %u)\n", moduleName.constData(), usable,
          unsigned(entries.size()), unsigned(entries.size()));
    return entries;
}

bool parseDevice(const EipScanDevice &d, Eip_Module &module)
{
    module.name = d.name.toUtf8();
    module.address = d.address.toUtf8();
    const QByteArray label = d.name.isEmpty() ? QByteArray("?") : module.name;
    if (d.keying)
        module.key = readElectronicKey(*d.keying, label);
    for (const EipScanConnection &c : d.connections) {
        EipScanConnection entry = c;
        if (!parseConnectionParameters(c.parameters, module.key, entry.parameters)) {
            qInfo("EIP parse UC/C failed: missing CP or bad connection path name=%s\n",
                  c.name.isEmpty() ? "?" : c.name.toUtf8().constData());
            return false;
        }
        module.connections.push_back(entry);
    }
    module.ioMap = parseIoMap(d.ioMap, module.name);
    if (!d.stateAddress.isEmpty()) {
        const QByteArray ad = d.stateAddress.toUtf8();
        if (statusBitAddress(ad, &module.statusBit)) {
            module.statusBitPresent = true;
            qInfo("EIP DS mapped device=%s ip=%s ad=%s bitOffset=%u\n", label.constData(),
                  d.address.isEmpty() ? "?" : module.address.constData(), ad.constData(), unsigned(module.statusBit));
        } else {
            qInfo("EIP DS ignored: invalid M address ad=%s device=%s\n", ad.constData(), label.constData());
        }
    }
    if (!module.connections.empty()) {
        module.xmlOutSize = int(module.connections[0].parameters.o2tNetworkConnectionParams & 0x1FF);
        module.xmlInSize = int(module.connections[0].parameters.t2oNetworkConnectionParams & 0x1FF);
        module.asmOutSize = module.xmlOutSize;
        module.asmInSize = module.xmlInSize;
    }
    return true;
}

std::vector<quint16> connectionPoints(const QByteArray &path)
{
    std::vector<quint16> points;
    const int n = path.size();
    int i = 0;
    while (i < n) {
        const quint8 s = quint8(path[i]);
        int length = 0;
        if (s == 0x2C) {
            if (i + 2 > n)
                break;
            points.push_back(quint8(path[i + 1]));
            length = 2;
        } else if (s == 0x2D) {
            if (i + 4 > n)
                break;
            points.push_back(quint16(quint8(path[i + 2]) | quint8(path[i + 3]) << 8));
            length = 4;
        } else if (s == 0x20 || s == 0x24) {
            length = 2;
        } else if (s == 0x21 || s == 0x25) {
            length = 4;
        } else if (s == 0x34) {
            length = 10;
        } else if (s <= 0x1F) {
            // Port segment: bit 4 an extended link address of the next byte's length,
            // port 15 a 16-bit port number; padded to whole words.
            length = 1;
            if ((s & 0x0F) == 0x0F)
                length += 2;
            if (s & 0x10) {
                if (i + length >= n)
                    break;
                length += 1 + quint8(path[i + length]);
            } else {
                length += 1;
            }
            if (length % 2)
                ++length;
        } else {
            break;
        }
        if (i + length > n)
            break;
        i += length;
    }
    return points;
}

// ---- runtime --------------------------------------------------------------------------

EipScanRuntime::EipScanRuntime(const ModuleBinding &binding) : m_binding(binding) {}

EipScanRuntime::~EipScanRuntime()
{
    unloadModules();
    m_exit = true;
    if (m_worker.joinable())
        m_worker.join();
    if (m_poll.joinable())
        m_poll.join();
}

std::vector<ModulePtr> EipScanRuntime::modules()
{
    QMutexLocker lock(&m_lock);
    return m_modules;
}

std::shared_ptr<ConnectionManager> EipScanRuntime::manager()
{
    QMutexLocker lock(&m_lock);
    return m_manager;
}

void EipScanRuntime::writeStatusBit(quint16 bit, bool on)
{
    if (m_binding.memory)
        moduleWriteBit(m_binding, bit, on);
}

bool EipScanRuntime::loadConfig(const char *fileName)
{
    if (m_threadsStarted.load())
        stopRun();
    if (!parkThreads(kParkWaitMs)) {
        qCritical("EIP: threads did not park in %ums, config reload aborted\n", unsigned(kParkWaitMs));
        m_park = false;
        return false;
    }
    {
        QMutexLocker lock(&m_lock);
        for (const ModulePtr &m : m_modules)
            detachIoMap(*m);
        m_modules.clear();
        m_manager.reset();
    }
    m_park = false;
    if (!fileName || !*fileName || !verifyStoredFile(fileName, nullptr))
        return false;
    const EipScanReadResult read = readScanSection(fileName);
    if (read.fault == EipScanFault::NotWellFormed) {
        criticalAndDiagnosis("%s\n", qPrintable(read.message));
        return false;
    }
    qInfo("Start parsing EIP file\n");
    if (read.fault == EipScanFault::NotAScannerSection) {
        criticalAndDiagnosis("%s\n", qPrintable(read.message));
        return false;
    }
    if (read.fault == EipScanFault::BadDevice) {
        qInfo("%s\n", qPrintable(read.message));
        qInfo("EIP parse failed on one <D> element\n");
        return false;
    }
    // The ports are settings of the configuration; without them the simulator's user settings
    // ("EthernetIP/port" and "EthernetIP/ioport") may move the standard ones, as tests do.
    const SimulatorSettings settings;
    auto setting = [&settings](const char *key, uint standard) {
        bool ok = false;
        const uint value = settings.value(QLatin1String(key)).toUInt(&ok);
        return ok && value > 0 && value < 65536 ? value : standard;
    };
    const EipScanSection &section = read.section;
    m_explicitPort = quint16(section.explicitPort ? section.explicitPort : setting("EthernetIP/port", 44818));
    m_implicitPort = quint16(section.implicitPort ? section.implicitPort : setting("EthernetIP/ioport", 2222));
    std::vector<ModulePtr> loaded;
    for (const EipScanDevice &d : section.devices) {
        auto module = std::make_shared<Eip_Module>();
        if (!parseDevice(d, *module)) {
            qInfo("EIP parse failed on one <D> element\n");
            return false;
        }
        loaded.push_back(module);
    }
    if (loaded.empty()) {
        qInfo("EIP config: no <D> devices\n");
        return false;
    }
    qInfo("EIP config loaded devices=%u\n", unsigned(loaded.size()));
    {
        QMutexLocker lock(&m_lock);
        m_modules = loaded;
        m_manager = std::make_shared<ConnectionManager>(m_implicitPort);
        m_manager->setLock(&m_lock);
    }
    if (!m_threadsStarted.load()) {
        m_worker = std::thread([this] { workerLoop(); });
        m_poll = std::thread([this] { pollLoop(); });
        m_threadsStarted = true;
    }
    if (m_binding.firmware && m_binding.firmware->state == PlcRun) {
        qInfo("EIP config reloaded while PLC is running, restarting EIP\n");
        startRun();
    }
    return true;
}

void EipScanRuntime::setupIoMap(Eip_Module &module)
{
    module.outBuffer = QByteArray(module.mapOutSize(), '\0');
    module.inBuffer = QByteArray(module.mapInSize(), '\0');
    int offsets[2] = {0, 0};
    module.boundOut = module.boundIn = 0;
    for (const IoMapEntry &e : module.ioMap) {
        QByteArray &buffer = e.output ? module.outBuffer : module.inBuffer;
        int &offset = offsets[e.output];
        // An address that names no device keeps its buffer space but is bound nowhere.
        const bool resolves = e.kind == ModuleImage::Bits ? parseBitOperandText(e.address) != 0
                                                          : parseWordOperandText(e.address) != 0;
        if (resolves && m_binding.firmware) {
            if (ModuleImage *image = registerModuleImage(m_binding.firmware, e.address, e.kind,
                                                         e.output ? ModuleImage::Output : ModuleImage::Input, e.count,
                                                         buffer.data() + offset, 0)) {
                image->mutex = &module.bufferLock;
                ++(e.output ? module.boundOut : module.boundIn);
            }
        }
        offset += e.width * e.count;
    }
    module.bound = true;
    qInfo("EIP IOMap setup name=%s: xml out/in=%u/%u, map out/in=%u/%u, entries out/in=%u/%u\n",
          module.name.constData(), unsigned(module.xmlOutSize), unsigned(module.xmlInSize),
          unsigned(module.mapOutSize()), unsigned(module.mapInSize()), unsigned(module.boundOut),
          unsigned(module.boundIn));
}

void EipScanRuntime::detachIoMap(Eip_Module &module)
{
    if (!module.bound)
        return;
    if (VmContext *ctx = m_binding.firmware) {
        auto inert = [&module](QVector<ModuleImage *> &images) {
            for (ModuleImage *image : images) {
                const char *p = static_cast<const char *>(image->buffer);
                for (const QByteArray *b : {&module.outBuffer, &module.inBuffer}) {
                    if (p && !b->isEmpty() && p >= b->constData() && p < b->constData() + b->size()) {
                        image->buffer = nullptr;
                        image->mutex = nullptr;
                    }
                }
            }
        };
        inert(ctx->inputImages);
        inert(ctx->outputImages);
    }
    module.bound = false;
}

void EipScanRuntime::startRun()
{
    {
        QMutexLocker lock(&m_lock);
        for (const ModulePtr &m : m_modules) {
            if (!m->bound)
                setupIoMap(*m);
        }
        m_running = true;
        m_reconnect = true;
        m_stopped = false;
        for (const ModulePtr &m : m_modules) {
            if (m->statusBitPresent)
                writeStatusBit(m->statusBit, false);
        }
        writeStatusBit(kScannerStatusBit, !m_modules.empty());
        qInfo("EIP startRun modules=%u\n", unsigned(m_modules.size()));
    }
}

void EipScanRuntime::stopRun()
{
    m_running = false;
    m_reconnect = false;
    std::vector<ModulePtr> copy;
    std::shared_ptr<ConnectionManager> manager;
    {
        QMutexLocker lock(&m_lock);
        if (!m_stopped) {
            qInfo("EIP stopRun: forwardClose all submodules\n");
            copy = m_modules;
            manager = m_manager;
            m_stopped = true;
        }
        for (const ModulePtr &m : m_modules) {
            if (m->statusBitPresent)
                writeStatusBit(m->statusBit, false);
        }
    }
    if (manager) {
        const qint64 t0 = osGetTickMs();
        for (const ModulePtr &m : copy)
            closeModuleConnection(*m, *manager, osGetTickMs() - t0 < 500);
        processDelayedForwardClose(*manager, 16);
    }
    writeStatusBit(kScannerStatusBit, false);
    qInfo("EIP stopRun\n");
}

void EipScanRuntime::onPlcStateChange(int state)
{
    qInfo("EIP PLC State Change %d\n", state);
    if (state == PlcRun)
        startRun();
    else
        stopRun();
}

bool EipScanRuntime::parkThreads(int timeoutMs)
{
    if (!m_threadsStarted.load())
        return true;
    m_park = true;
    m_workerParked = false;
    m_pollParked = false;
    for (int waited = 0; waited <= timeoutMs; waited += 2) {
        if (m_workerParked.load() && m_pollParked.load())
            return true;
        osMsleep(2);
    }
    return false;
}

void EipScanRuntime::unloadModules()
{
    stopRun();
    const bool parked = parkThreads(kParkWaitMs);
    {
        QMutexLocker lock(&m_lock);
        for (const ModulePtr &m : m_modules)
            detachIoMap(*m);
        if (parked) {
            m_manager.reset();
            m_modules.clear();
        }
    }
    if (!parked)
        qCritical("EIP: threads did not park in %ums, submodules kept for next reload\n", unsigned(kParkWaitMs));
    m_park = false;
}

bool EipScanRuntime::allModulesConnected()
{
    if (m_modules.empty())
        return false;
    for (const ModulePtr &m : m_modules) {
        if (!isConnectionAlive(*m))
            return false;
    }
    return true;
}

void EipScanRuntime::workerLoop()
{
    while (!m_exit.load()) {
        if (m_park.load()) {
            m_workerParked = true;
            osMsleep(2);
            continue;
        }
        m_workerParked = false;
        if (!m_running.load()) {
            osMsleep(50);
            continue;
        }
        std::vector<ModulePtr> modules;
        std::shared_ptr<ConnectionManager> manager;
        {
            QMutexLocker lock(&m_lock);
            if (m_running.load() && m_reconnect.load() && m_manager) {
                modules = m_modules;
                manager = m_manager;
            }
        }
        if (!manager) {
            osMsleep(1);
            continue;
        }
        reconnectCycle(modules, manager);
    }
}

void EipScanRuntime::reconnectCycle(const std::vector<ModulePtr> &modules,
                                    const std::shared_ptr<ConnectionManager> &manager)
{
    qInfo("EIP worker: reconnect refresh asm + forwardOpen (%u modules)\n", unsigned(modules.size()));
    ModuleScope scope(m_binding);
    processDelayedForwardClose(*manager, 4);
    for (const ModulePtr &module : modules) {
        if (!m_running.load() || m_park.load())
            break;
        {
            QMutexLocker lock(&m_lock);
            if (m_stopped || m_manager != manager || isConnectionAlive(*module))
                continue;
        }
        ConnectResult result;
        const bool connected = connectModule(module, *manager, &result);
        bool installed = false;
        {
            QMutexLocker lock(&m_lock);
            const bool current = m_manager == manager;
            if (!connected) {
                if (current && !isConnectionAlive(*module)) {
                    module->session.reset();
                    module->connection.reset();
                    if (module->statusBitPresent)
                        plcBitReset(module->statusBit);
                }
            } else if (m_running.load() && current && !isConnectionAlive(*module)) {
                module->connection = result.connection;
                module->session.reset();
                if (module->statusBitPresent)
                    plcBitSet(module->statusBit);
                installed = true;
            }
        }
        if (installed) {
            eipLog(2, "IO connection restored addr=%s t=%ums", module->address.constData(),
                   unsigned(osGetTickMs()));
            {
                QMutexLocker lock(&m_lock);
                result.session.reset();
            }
            qInfo("EIP standard mode released TCP session addr=%s\n", module->address.constData());
        } else if (connected) {
            manager->forwardClose(result.session, result.connection);
        }
        {
            QMutexLocker lock(&m_lock);
            result = ConnectResult();
        }
        osMsleep(2);
    }
    bool all = false;
    {
        QMutexLocker lock(&m_lock);
        if (m_running.load() && m_manager == manager) {
            all = allModulesConnected();
            m_reconnect = !all;
            plcWriteBit(kScannerStatusBit, !all);
        }
    }
    if (all) {
        qInfo("EIP worker: reconnect cycle done\n");
        osMsleep(1);
    } else {
        qInfo("EIP worker: reconnect incomplete, retry after backoff\n");
        for (int waited = 0; waited < 300 && m_running.load() && !m_park.load(); waited += 10)
            osMsleep(10);
    }
}

void EipScanRuntime::pollLoop()
{
    bool firstPass = true;
    bool lastNotAll = false;
    while (!m_exit.load()) {
        if (m_park.load()) {
            m_pollParked = true;
            osMsleep(2);
            continue;
        }
        m_pollParked = false;
        const std::shared_ptr<ConnectionManager> manager = this->manager();
        if (!m_running.load()) {
            if (manager)
                manager->handleConnections(1);
            osMsleep(10);
            continue;
        }
        if (!manager) {
            osMsleep(1);
            continue;
        }
        bool open = false;
        {
            ModuleScope scope(m_binding);
            open = manager->hasOpenConnections();
            if (open)
                manager->handleConnections(1);
            QMutexLocker lock(&m_lock);
            if (m_running.load() && m_manager == manager) {
                for (const ModulePtr &m : m_modules) {
                    if (m->statusBitPresent)
                        plcWriteBit(m->statusBit, isConnectionAlive(*m));
                }
                const bool notAll = !allModulesConnected();
                if (notAll)
                    m_reconnect = true;
                if (firstPass || notAll != lastNotAll)
                    plcWriteBit(kScannerStatusBit, notAll);
                firstPass = false;
                lastNotAll = notAll;
            }
        }
        osMsleep(open ? 1 : 50);
    }
}

// ---- adapters ---------------------------------------------------------------------------

bool EipScanRuntime::connectModule(const ModulePtr &module, ConnectionManager &manager, ConnectResult *result)
{
    *result = ConnectResult();
    if (!module)
        return false;
    const QByteArray addr = module->address;
    if (module->connections.empty()) {
        criticalAndDiagnosis("EIP connection parameters unavailable addr=%s\n", addr.constData());
        return false;
    }
    auto session = std::make_shared<SessionInfo>(addr, m_explicitPort, kConnectTimeoutMs);
    if (!session->isConnected()) {
        qCritical("EIP session/connect failed addr=%s\n", addr.constData());
        return false;
    }
    if (!checkElectronicKey(*module, session))
        return false;
    readAssemblySizes(*module, session);
    qInfo("EIP IO sizes name=%s addr=%s: xml out/in=%u/%u, asm out/in=%u/%u, map out/in=%u/%u\n",
          module->name.constData(), addr.constData(), unsigned(module->xmlOutSize), unsigned(module->xmlInSize),
          unsigned(module->asmOutSize), unsigned(module->asmInSize), unsigned(module->mapOutSize()),
          unsigned(module->mapInSize()));
    if (module->asmOutSize > kMaxStandardSize || module->asmInSize > kMaxStandardSize) {
        criticalAndDiagnosis("EIP assembly too large for standard Forward Open: out/in=%u/%u, max=%u addr=%s\n",
                             unsigned(module->asmOutSize), unsigned(module->asmInSize), unsigned(kMaxStandardSize),
                             addr.constData());
        return false;
    }
    if (module->asmOutSize != module->xmlOutSize || module->asmInSize != module->xmlInSize
        || module->mapOutSize() < module->asmOutSize || module->mapInSize() < module->asmInSize) {
        criticalAndDiagnosis("EIP size mismatch: xml out/in=%u/%u, asm out/in=%u/%u, map out/in=%u/%u addr=%s\n",
                             unsigned(module->xmlOutSize), unsigned(module->xmlInSize), unsigned(module->asmOutSize),
                             unsigned(module->asmInSize), unsigned(module->mapOutSize()),
                             unsigned(module->mapInSize()), addr.constData());
        return false;
    }
    const IOConnectionPtr connection = manager.forwardOpen(
        session, module->connections[0].parameters,
        [this, module](const IOConnectionPtr &c) { onConnectionOpened(module, c); });
    QMutexLocker lock(&m_lock);
    if (!connection) {
        lock.unlock();
        qCritical("EIP forwardOpen returned empty connection addr=%s\n", addr.constData());
        return false;
    }
    result->session = session;
    result->connection = connection;
    return true;
}

bool EipScanRuntime::checkElectronicKey(Eip_Module &module, const SessionPtr &session)
{
    const ElectronicKey &k = module.key;
    if (!k.present || k.keyingOff)
        return true;
    const IdentityObject identity(1, session);
    if (identity.vendorId == k.vendorId && identity.deviceType == k.deviceType && identity.productCode == k.productCode
        && identity.majorRevision == k.majorRevision && identity.minorRevision == k.minorRevision) {
        qInfo("EIP electronic key match (strict) addr=%s vi=%u dt=%u pd=%u rev=%u.%u\n", module.address.constData(),
              k.vendorId, k.deviceType, k.productCode, k.majorRevision, k.minorRevision);
        return true;
    }
    criticalAndDiagnosis("EIP electronic key mismatch (strict) addr=%s xml vi/dt/pd/rev=%u/%u/%u/%u.%u "
                         "actual=%u/%u/%u/%u.%u\n",
                         module.address.constData(), k.vendorId, k.deviceType, k.productCode, k.majorRevision,
                         k.minorRevision, identity.vendorId, identity.deviceType, identity.productCode,
                         identity.majorRevision, identity.minorRevision);
    return false;
}

void EipScanRuntime::readAssemblySizes(Eip_Module &module, const SessionPtr &session)
{
    if (!session || !session->isConnected())
        return;
    const char *addr = module.address.constData();
    if (module.connections.empty()) {
        qInfo("EIP explicit asm: no assembly instance from pv addr=%s\n", addr);
        return;
    }
    ConnectionParameters &params = module.connections[0].parameters;
    const std::vector<quint16> points = connectionPoints(params.connectionPath);
    quint16 inInstance = 0, outInstance = 0;
    if (points.size() >= 2) {
        inInstance = points.back();
        outInstance = points[points.size() - 2];
    } else if (points.size() == 1) {
        inInstance = outInstance = points[0];
    }
    if (inInstance == 0 && outInstance == 0) {
        qInfo("EIP explicit asm: no assembly instance from pv addr=%s\n", addr);
        return;
    }
    MessageRouter router;
    int sizes[2] = {module.asmInSize, module.asmOutSize};
    bool read = false;
    const quint16 instances[2] = {inInstance, outInstance};
    const char *names[2] = {"in", "out"};
    for (int i = 0; i < 2; ++i) {
        if (!instances[i])
            continue;
        const MessageRouterResponse r =
            router.sendRequest(session, ServiceCodes::GetAttributeSingle, EPath(4, instances[i], 3));
        if (r.generalStatus != 0) {
            qCritical("EIP explicit asm %s inst=%u GET_ATTR failed status=%u addr=%s\n", names[i],
                      unsigned(instances[i]), unsigned(r.generalStatus), addr);
            continue;
        }
        sizes[i] = r.data.size();
        read = true;
        qInfo("EIP explicit asm %s inst=%u size=%u\n", names[i], unsigned(instances[i]), unsigned(sizes[i]));
    }
    if (!read)
        return;
    if (sizes[0] > kMaxStandardSize || sizes[1] > kMaxStandardSize) {
        criticalAndDiagnosis("EIP assembly from adapter exceeds standard Forward Open: in=%u out=%u, max=%u\n",
                             unsigned(sizes[0]), unsigned(sizes[1]), unsigned(kMaxStandardSize));
    } else {
        params.t2oNetworkConnectionParams = (params.t2oNetworkConnectionParams & ~0x1FFu) | quint32(sizes[0]);
        params.o2tNetworkConnectionParams = (params.o2tNetworkConnectionParams & ~0x1FFu) | quint32(sizes[1]);
    }
    module.asmInSize = sizes[0];
    module.asmOutSize = sizes[1];
    qInfo("EIP apply assembly sizes in=%u out=%u\n", unsigned(sizes[0]), unsigned(sizes[1]));
}

void EipScanRuntime::onConnectionOpened(const ModulePtr &module, const IOConnectionPtr &connection)
{
    {
        QMutexLocker lock(&module->bufferLock);
        QByteArray output(module->asmOutSize, '\0');
        std::memcpy(output.data(), module->outBuffer.constData(), size_t(qMin(output.size(), module->outBuffer.size())));
        connection->setDataToSend(output);
    }
    connection->setSendDataListener([module](QByteArray &output) {
        QMutexLocker lock(&module->bufferLock);
        if (module->outBuffer.size() >= output.size())
            std::memcpy(output.data(), module->outBuffer.constData(), size_t(output.size()));
    });
    qInfo("EIP forwardOpen ok name=%s addr=%s\n", module->name.constData(), module->address.constData());
    connection->setReceiveDataListener([module](quint32, quint16, const QByteArray &payload) {
        QMutexLocker lock(&module->bufferLock);
        if (payload.size() <= module->inBuffer.size())
            std::memcpy(module->inBuffer.data(), payload.constData(), size_t(payload.size()));
    });
    connection->setCloseListener([module] {
        qCritical("EIP connection closed addr=%s t=%ums\n", module->address.constData(), unsigned(osGetTickMs()));
        if (module->statusBitPresent)
            plcBitReset(module->statusBit);
    });
}

void EipScanRuntime::closeModuleConnection(Eip_Module &module, ConnectionManager &manager,
                                           bool temporarySessionAllowed)
{
    ModuleScope scope(m_binding);
    auto clear = [&] {
        QMutexLocker lock(&m_lock);
        module.session.reset();
        module.connection.reset();
        if (module.statusBitPresent)
            plcBitReset(module.statusBit);
    };
    if (!isConnectionAlive(module)) {
        clear();
        return;
    }
    SessionPtr session = module.session;
    if ((!session || !session->isConnected()) && temporarySessionAllowed) {
        auto temporary = std::make_shared<SessionInfo>(module.address, m_explicitPort, kTemporarySessionMs);
        if (temporary->isConnected())
            session = temporary;
        else
            qCritical("EIP temporary session for Forward Close failed addr=%s\n", module.address.constData());
    }
    manager.forwardClose(session, module.connection);
    clear();
}

void EipScanRuntime::processDelayedForwardClose(ConnectionManager &manager, int maximum)
{
    for (int i = 0; i < maximum; ++i) {
        ForwardCloseRecord record;
        if (!manager.takePendingClose(&record))
            return;
        if (record.host.isEmpty())
            continue;
        auto session = std::make_shared<SessionInfo>(record.host, m_explicitPort, kConnectTimeoutMs);
        if (!session->isConnected()) {
            qCritical("EIP session for delayed Forward Close failed addr=%s\n", record.host.constData());
            continue;
        }
        qInfo("EIP delayed Forward Close addr=%s\n", record.host.constData());
        manager.sendForwardClose(session, record);
    }
}

} // namespace eipScanner
