#include "PasswordPrompt.h"

#include "PasswordDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QMutexLocker>
#include <QThread>

#include <mutex>

namespace {
constexpr int kMaxPrompts = 3;

bool askOnThisThread(QByteArray &digest, bool &remember)
{
    unEncryptDlg dialog(QApplication::activeWindow());
    dialog.checkBoxRememberPassword->setEnabled(true);
    dialog.checkBoxRememberPassword->setChecked(true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    digest = QByteArray::fromHex(dialog.passwordHash().toLatin1());
    remember = dialog.checkBoxRememberPassword->isChecked();
    return true;
}
} // namespace

PasswordDialogHelper *PasswordDialogHelper::instance()
{
    static PasswordDialogHelper *helper = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        helper = new PasswordDialogHelper;
        helper->moveToThread(QCoreApplication::instance()->thread());
    });
    return helper;
}

int PasswordDialogHelper::showPasswordDialog()
{
    QByteArray typed;
    bool keep = false;
    if (!askOnThisThread(typed, keep))
        return 0;
    digest = typed;
    remember = keep;
    return 1;
}

bool promptForDevicePassword(QByteArray &digest, bool &remember)
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        return askOnThisThread(digest, remember);
    PasswordDialogHelper *helper = PasswordDialogHelper::instance();
    QMutexLocker locker(&helper->callMutex);
    int result = -1;
    if (!QMetaObject::invokeMethod(helper, "showPasswordDialog", Qt::BlockingQueuedConnection,
                                   Q_RETURN_ARG(int, result))
        || result != 1)
        return false;
    digest = helper->digest;
    remember = helper->remember;
    helper->digest.fill('\0');
    helper->digest.clear();
    return true;
}

int execWithPasswordPrompt(const std::function<int(const QByteArray &)> &operation, QByteArray &passwordCache,
                           int deniedCode)
{
    QByteArray password = passwordCache;
    int result = operation(password);
    for (int prompt = 0; result == deniedCode; ++prompt) {
        if (prompt == kMaxPrompts)
            return -1;
        bool remember = false;
        if (!promptForDevicePassword(password, remember))
            return -1;
        if (remember)
            passwordCache = password;
        result = operation(password);
    }
    return result;
}
