#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

class QLabel;
class QNetworkCookie;
class QWebEngineView;
class QWebSocket;
class QWebSocketServer;

// Signs the user in to the cloud account: shows the service's login bridge
// page and hands it the address of a WebSocket server on 127.0.0.1, through
// which the signed-in page sends the user's keys. Only the page that knows
// the one-time token of this dialog, and whose origin (when it names one) is
// the platform's, is heard. Keys are never logged. An installation that names
// no platform gets a dialog that says so and loads nothing.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);
    ~LoginDialog() override;

    quint16 port() const { return m_port; }
    QUrl loginPageUrl() const { return m_loginPageUrl; }
    QWebEngineView *webView() const { return m_webView; }
    // Every cookie the web profile receives passes here; the platform's
    // "session" cookie is kept.
    void captureSessionCookie(const QNetworkCookie &cookie);

signals:
    void loginSuccess(const QString &name, const QString &key, const QString &sessionCookie, int userId);

public slots:
    void onWebSocketNewConnection();
    void onWebSocketTextMessageReceived(const QString &message);
    void onWebSocketDisconnected();
    void onRejectClicked();

private:
    void setupUI();
    void setupNoPlatformUI();
    void watchSessionCookie();
    void startLocalServer();
    void installEarlyScript();
    void loadLoginPage();
    void fetchUserSelf();
    void onUserSelfResult(const QString &result);
    void chooseKey();
    bool isAcceptable(QWebSocket *socket) const;

    QWebEngineView *m_webView = nullptr;
    QLabel *m_status = nullptr;
    QWebSocketServer *m_server = nullptr;
    QWebSocket *m_bridge = nullptr;
    QUrl m_loginPageUrl;
    quint16 m_port = 0;
    QString m_token;
    QList<QJsonObject> m_keys;
    QString m_sessionCookie;
    int m_userId = 0;
};
