// The S7 drivers' path to the PLC: the Snap7 client library loaded at run time, its multi-item read and
// area write, and the translation of S7 addresses into the library's area, start, amount and word length.
#include "Snap7ClientAdapter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace hmi {
namespace s7 {

struct Snap7ClientAdapter::Impl
{
    Snap7Functions api;
    void *library = nullptr;
    std::string loadError;
    S7Object client = 0;
    bool connected = false;
    int pduBytes = 0;

    std::string textOf(int code) const
    {
        if (api.errorText) {
            char buffer[256] = {};
            if (api.errorText(code, buffer, int(sizeof buffer)) == 0)
                return std::string(buffer);
        }
        return "Snap7 error " + std::to_string(code);
    }
};

namespace {

struct Translated
{
    int area = 0;
    int dbNumber = 0;
    int start = 0;
    int amount = 0;
    int wordLength = 0;
};

Translated translate(const Address &a, uint32_t length)
{
    Translated t;
    t.area = areaCode(a.area);
    t.dbNumber = a.area == DataBlock ? a.dbNumber : 0;
    switch (a.width) {
    case Bit:
        t.start = int(a.offset * 8 + a.bit);
        t.amount = 1;
        t.wordLength = S7_WL_BIT;
        break;
    case Timer:
    case Counter:
        t.area = a.width == Timer ? S7_AREA_TM : S7_AREA_CT;
        t.dbNumber = 0;
        t.start = int(a.offset);
        t.amount = int((length + 1) / 2);
        t.wordLength = a.width == Timer ? S7_WL_TIMER : S7_WL_COUNTER;
        break;
    default:
        t.start = int(a.offset);
        t.amount = int(length);
        t.wordLength = S7_WL_BYTE;
        break;
    }
    return t;
}

size_t elementBytes(const Translated &t)
{
    return t.wordLength == S7_WL_TIMER || t.wordLength == S7_WL_COUNTER ? 2 : 1;
}

template <typename F>
void resolve(void *library, const char *name, F &slot)
{
    slot = reinterpret_cast<F>(dlsym(library, name));
}

} // namespace

Snap7ClientAdapter::Snap7ClientAdapter(const std::string &libraryPath) : m_impl(new Impl)
{
    std::vector<std::string> candidates;
    if (!libraryPath.empty()) {
        candidates.push_back(libraryPath);
    } else {
        const char *fromEnvironment = std::getenv("HMI_SNAP7_LIBRARY");
        if (fromEnvironment && *fromEnvironment)
            candidates.emplace_back(fromEnvironment);
        candidates.emplace_back("libsnap7.so");
    }
    std::string lastMessage;
    for (const std::string &candidate : candidates) {
        m_impl->library = dlopen(candidate.c_str(), RTLD_NOW);
        if (m_impl->library)
            break;
        const char *message = dlerror();
        lastMessage = message ? message : "";
    }
    if (!m_impl->library) {
        m_impl->loadError = lastMessage.empty() ? "cannot load Snap7 dynamic library" : lastMessage;
        return;
    }
    Snap7Functions &f = m_impl->api;
    resolve(m_impl->library, "Cli_Create", f.create);
    resolve(m_impl->library, "Cli_Destroy", f.destroy);
    resolve(m_impl->library, "Cli_ConnectTo", f.connectTo);
    resolve(m_impl->library, "Cli_Disconnect", f.disconnect);
    resolve(m_impl->library, "Cli_ReadMultiVars", f.readMultiVars);
    resolve(m_impl->library, "Cli_WriteArea", f.writeArea);
    resolve(m_impl->library, "Cli_GetPduLength", f.getPduLength);
    resolve(m_impl->library, "Cli_ErrorText", f.errorText);
    if (!f.complete())
        m_impl->loadError = "Snap7 1.4.2 dynamic library misses required client symbols";
}

Snap7ClientAdapter::Snap7ClientAdapter(const Snap7Functions &functions) : m_impl(new Impl)
{
    m_impl->api = functions;
    if (!functions.complete())
        m_impl->loadError = "injected Snap7 API is incomplete";
}

Snap7ClientAdapter::~Snap7ClientAdapter()
{
    if (!m_impl)
        return;
    disconnect();
    Impl &d = *m_impl;
    if (d.client && d.api.destroy)
        d.api.destroy(&d.client);
    if (d.library)
        dlclose(d.library);
}

bool Snap7ClientAdapter::loaded() const
{
    return m_impl && m_impl->api.complete();
}

const std::string &Snap7ClientAdapter::loadError() const
{
    return m_impl->loadError;
}

bool Snap7ClientAdapter::connect(const std::string &host, uint16_t rack, uint16_t slot, std::string &error)
{
    if (!loaded()) {
        error = m_impl->loadError;
        return false;
    }
    Impl &d = *m_impl;
    if (d.connected) {
        if (d.client)
            d.api.disconnect(d.client);
        d.connected = false;
        d.pduBytes = 0;
    }
    if (!d.client) {
        d.client = d.api.create();
        if (!d.client) {
            error = "Snap7 Cli_Create returned a null client";
            return false;
        }
    }
    int rc = d.api.connectTo(d.client, host.c_str(), rack, slot);
    if (rc != 0) {
        error = d.textOf(rc);
        return false;
    }
    d.connected = true;
    int requested = 0;
    int negotiated = 0;
    rc = d.api.getPduLength(d.client, &requested, &negotiated);
    if (rc == 0 && negotiated > 0) {
        d.pduBytes = negotiated;
        return true;
    }
    error = rc != 0 ? d.textOf(rc) : "Snap7 returned an invalid negotiated PDU";
    d.api.disconnect(d.client);
    d.connected = false;
    d.pduBytes = 0;
    return false;
}

void Snap7ClientAdapter::disconnect()
{
    if (!m_impl)
        return;
    Impl &d = *m_impl;
    if (d.connected && d.client && d.api.disconnect)
        d.api.disconnect(d.client);
    d.connected = false;
    d.pduBytes = 0;
}

int Snap7ClientAdapter::negotiatedPduBytes() const
{
    return m_impl && m_impl->connected ? m_impl->pduBytes : 0;
}

bool Snap7ClientAdapter::read(const ReadPdu &request, std::vector<AdapterReadResult> &results, std::string &error)
{
    results.clear();
    if (!loaded() || !m_impl->connected) {
        error = "Snap7 client is not connected";
        return false;
    }
    if (request.items.empty())
        return true;
    if (request.items.size() > size_t(INT_MAX)) {
        error = "too many Snap7 read items";
        return false;
    }
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<S7DataItem> items;
    buffers.reserve(request.items.size());
    for (const PlannedItem &p : request.items) {
        const uint32_t limit = p.address.width == Bit ? 268435455u : 2147483647u;
        if (p.address.offset > limit || p.length > 2147483647u) {
            error = "Snap7 read address or size exceeds API range";
            return false;
        }
        const Translated t = translate(p.address, p.length);
        // Timers and counters come in 2-byte elements: room for the whole last one.
        buffers.emplace_back(std::max<size_t>(p.length, size_t(t.amount) * elementBytes(t)), 0);
        items.push_back(S7DataItem{t.area, t.wordLength, 0, t.dbNumber, t.start, t.amount, buffers.back().data()});
    }
    Impl &d = *m_impl;
    const int rc = d.api.readMultiVars(d.client, items.data(), int(items.size()));
    if (rc != 0) {
        error = d.textOf(rc);
        return false;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        AdapterReadResult r;
        r.tagId = request.items[i].tagId;
        r.itemOffset = request.items[i].itemOffset;
        r.ok = items[i].Result == 0;
        if (r.ok) {
            r.data = std::move(buffers[i]);
            r.data.resize(request.items[i].length);
        }
        else
            r.error = d.textOf(items[i].Result);
        results.push_back(std::move(r));
    }
    return true;
}

bool Snap7ClientAdapter::write(const Address &address, const uint8_t *data, uint32_t length, std::string &error)
{
    if (!loaded() || !m_impl->connected) {
        error = "Snap7 client is not connected";
        return false;
    }
    if (!data || length == 0 || length > 2147483647u) {
        error = "invalid Snap7 write buffer";
        return false;
    }
    if (address.width == Bit && address.offset > 268435455u) {
        error = "Snap7 bit address exceeds API range";
        return false;
    }
    if (address.width != Bit && address.offset > 2147483647u) {
        error = "Snap7 write address exceeds API range";
        return false;
    }
    const Translated t = translate(address, length);
    std::vector<uint8_t> bytes(data, data + length);
    if (address.width == Bit)
        bytes.assign(1, data[0] ? 1 : 0);
    bytes.resize(std::max<size_t>(bytes.size(), size_t(t.amount) * elementBytes(t)), 0); // whole elements
    Impl &d = *m_impl;
    const int rc = d.api.writeArea(d.client, t.area, t.dbNumber, t.start, t.amount, t.wordLength, bytes.data());
    if (rc != 0) {
        error = d.textOf(rc);
        return false;
    }
    return true;
}

} // namespace s7
} // namespace hmi
