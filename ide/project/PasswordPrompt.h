#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <functional>

// Runs a device operation that the PLC may protect: first with the cached
// password digest; while the device answers the denied code the user is
// asked (at most three times, each answer tried). The result is the last
// answer that was not a refusal, or -1 when the user cancelled or every
// password was refused. A remembered password replaces the cache.
int execWithPasswordPrompt(const std::function<int(const QByteArray &)> &operation, QByteArray &passwordCache,
                           int deniedCode);

// Shows the password prompt on the GUI thread for worker threads.
class PasswordDialogHelper : public QObject
{
    Q_OBJECT
public:
    static PasswordDialogHelper *instance();

    // 1 when the prompt was accepted, 0 otherwise; GUI thread only.
    Q_INVOKABLE int showPasswordDialog();

    QByteArray digest;
    bool remember = false;
    // Held by a worker from its call until it has read the result, so two
    // workers asking at once do not mix their answers.
    QMutex callMutex;

private:
    PasswordDialogHelper() = default;
};

// Asks on the GUI thread: the 16-byte digest of the typed password and
// whether to remember it; false when cancelled.
bool promptForDevicePassword(QByteArray &digest, bool &remember);
