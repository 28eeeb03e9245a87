/*
 * Keeps one process-wide table from command names to type-erased handlers, each stored with the
 * signature it was registered under. exchange() sets or removes a handler, find() looks one up,
 * and reportMissing() logs why a call found nothing. The signature is compared before a handler is
 * returned, because the erased pointer may only be cast back to its own type. One mutex guards the
 * table, and the shared pointers keep a returned handler alive after it is replaced.
 */
#include "CommandRegistry.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

struct Entry
{
    std::type_index signature = typeid(void);
    std::shared_ptr<const void> handler;
};

struct Registry
{
    QMutex mutex;
    QHash<QByteArray, Entry> entries;
    QSet<QByteArray> reported;
};

// Constructed on first use, so commands can be registered during static initialization.
Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

std::shared_ptr<const void> CommandRegistry::exchange(const char *name, std::type_index signature,
                                                      std::shared_ptr<const void> handler)
{
    Registry &r = registry();
    const QByteArray key(name);
    QMutexLocker lock(&r.mutex);
    Entry previous = r.entries.take(key);
    // A new registration or a removal lets the next missing call be reported again.
    r.reported.remove(key);
    // A null handler just removes the entry.
    if (handler)
        r.entries.insert(key, Entry{signature, std::move(handler)});
    if (previous.handler && previous.signature != signature) {
        qWarning().noquote() << "command" << key << "was registered with another signature; its handler is dropped";
        return nullptr;
    }
    return previous.handler;
}

std::shared_ptr<const void> CommandRegistry::find(const char *name, std::type_index signature)
{
    Registry &r = registry();
    const QByteArray key(name);
    QMutexLocker lock(&r.mutex);
    const auto it = r.entries.constFind(key);
    if (it == r.entries.cend())
        return nullptr;
    // Null stands for both an unknown name and another signature; reportMissing() tells them
    // apart.
    return it->signature == signature ? it->handler : nullptr;
}

bool CommandRegistry::isRegistered(const char *name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.entries.contains(QByteArray(name));
}

void CommandRegistry::reportMissing(const char *name)
{
    Registry &r = registry();
    const QByteArray key(name);
    bool otherSignature = false;
    {
        // The lock ends with this block, so the warning is written without holding it. Each name
        // is reported once until exchange() is called for it.
        QMutexLocker lock(&r.mutex);
        if (r.reported.contains(key))
            return;
        r.reported.insert(key);
        otherSignature = r.entries.contains(key);
    }
    if (otherSignature)
        qWarning().noquote() << "command" << key << "is called with another signature than its handler's; nothing is done";
    else
        qWarning().noquote() << "command" << key << "has no handler; nothing is done";
}
