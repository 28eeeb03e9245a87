#pragma once

#include <QWidget>

class ChartUserRegistry;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The profile area at the top of the chat window's session column: the
// avatar that opens the account menu and the signed-in user's name, or
// "Anonymous". Signing in or out changes the registry's user, which reloads
// the window's session list. The menu and tool tips show only the user's
// name: the account key and the session cookie stay in the registry.
// Without a cloud platform the user is the local user, whose own models run.
class ChartAccountArea : public QWidget
{
    Q_OBJECT
public:
    ChartAccountArea(ChartUserRegistry *registry, QWidget *content);

    QMenu *menu() const { return m_menu; }
    QPushButton *avatar() const { return m_avatar; }
    QAction *loginAction() const { return m_login; }
    QAction *logoutAction() const { return m_logout; }
    QAction *settingsAction() const { return m_settings; }
    QAction *balanceAction() const { return m_balance; }
    QAction *changePasswordAction() const { return m_changePassword; }
    QAction *registerAction() const { return m_register; }

    void refreshUserProfile();
    void updateAccountMenu();
    // A page of the cloud account service ("/register", "/forgot-password") in the desktop browser.
    static QUrl accountPageUrl(const QString &path);
    // What the account entries say when the installation names no cloud platform.
    static QString noPlatformText();

private:
    bool loggedIn() const;
    void login();
    void logout();
    void openAiSettings();
    void openAccountInfo();
    void openAccountPage(const QString &path);

    ChartUserRegistry *m_registry;
    QWidget *m_content;
    QPushButton *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_login = nullptr;
    QAction *m_logout = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_balance = nullptr;
    QAction *m_changePassword = nullptr;
    QAction *m_register = nullptr;
};
