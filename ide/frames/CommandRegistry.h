#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

// The process's named commands: a lower library calls a command that a
// higher one implements, without naming the implementer's class. Each
// command has one typed handle, declared once under frames/commands; the
// library that implements it registers its handler at start, and callers go
// through the handle, so argument and result types are checked when the
// caller is compiled. A command without a handler does nothing: it logs its
// name once and returns a default-constructed result.
class CommandRegistry
{
public:
    // Replaces the handler of `name` (or removes it when `handler` is null) and
    // returns the previous one, whatever its signature.
    static std::shared_ptr<const void> exchange(const char *name, std::type_index signature,
                                                std::shared_ptr<const void> handler);
    // The handler of `name` when it was registered with `signature`; null when
    // there is none or when it has another signature.
    static std::shared_ptr<const void> find(const char *name, std::type_index signature);
    static bool isRegistered(const char *name);
    // Logs a call that found no handler of its signature; once per name until
    // the name is registered or removed again.
    static void reportMissing(const char *name);
};

template <typename Signature>
class Command;

template <typename R, typename... Args>
class Command<R(Args...)>
{
public:
    using Handler = std::function<R(Args...)>;

    constexpr explicit Command(const char *name) : m_name(name) {}

    const char *name() const { return m_name; }

    // Makes `handler` the command's one handler; an empty one removes it.
    // Returns the handler it replaces (empty when there was none).
    Handler registerHandler(Handler handler) const
    {
        std::shared_ptr<const void> stored;
        if (handler)
            stored = std::make_shared<const Handler>(std::move(handler));
        return unwrap(CommandRegistry::exchange(m_name, typeid(R(Args...)), std::move(stored)));
    }

    void unregister() const { registerHandler(Handler()); }

    bool isRegistered() const { return static_cast<bool>(CommandRegistry::find(m_name, typeid(R(Args...)))); }

    template <typename... CallArgs>
    R operator()(CallArgs &&...args) const
    {
        const std::shared_ptr<const void> stored = CommandRegistry::find(m_name, typeid(R(Args...)));
        if (!stored) {
            CommandRegistry::reportMissing(m_name);
            return R();
        }
        return (*static_cast<const Handler *>(stored.get()))(std::forward<CallArgs>(args)...);
    }

private:
    static Handler unwrap(const std::shared_ptr<const void> &stored)
    {
        return stored ? *static_cast<const Handler *>(stored.get()) : Handler();
    }

    const char *m_name;
};

// Registers a handler while it lives and puts the previous one back after:
// for a window that serves a command only while it is open, and for tests.
template <typename Signature>
class ScopedCommandHandler
{
public:
    using Handler = typename Command<Signature>::Handler;

    ScopedCommandHandler(const Command<Signature> &command, Handler handler)
        : m_command(command), m_previous(command.registerHandler(std::move(handler)))
    {
    }
    ~ScopedCommandHandler() { m_command.registerHandler(std::move(m_previous)); }
    ScopedCommandHandler(const ScopedCommandHandler &) = delete;
    ScopedCommandHandler &operator=(const ScopedCommandHandler &) = delete;

private:
    const Command<Signature> &m_command;
    Handler m_previous;
};
