/*
 * Runs the sign-in as a chain of events. The constructor builds the widgets, opens a WebSocket
 * server on a free local port and then loads a page whose address carries that port and a random
 * token. The page connects back and sends keys, which collect in m_keys; when it disconnects, the
 * dialog asks the page for the user id, lets the user pick a key and emits loginSuccess. The
 * session cookie arrives separately through the web profile and is kept for that signal.
 */
#include "LoginDialog.h"

#include <agent/llm/LlmModels.h>
#include <agent/settings/SessionCookie.h>

#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkCookie>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtDebug>

#include <unistd.h>

namespace {

// The body may not exist yet when this runs, so the first mark can reach only the root element and
// DOMContentLoaded marks again. Without "ws=" in the query the script does nothing.
const char *earlyScript = R"JS(
(function () {
  try {
    if (location.search.indexOf("ws=") < 0) return;
    var mark = function () {
      document.documentElement.classList.add("corvid-embed");
      if (document.body) document.body.classList.add("is-corvid");
    };
    mark();
    document.addEventListener("DOMContentLoaded", mark);
    var style = document.createElement("style");
    style.textContent =
      ".corvid-embed .marketing{display:none!important}" +
      ".corvid-embed .corvid-only{display:block!important}" +
      ".corvid-embed body,body.is-corvid{display:flex;flex-direction:column;min-height:100vh;" +
      "justify-content:center;background:#f4f6f8}";
    (document.head || document.documentElement).appendChild(style);
  } catch (e) {}
})();
)JS";

// runJavaScript hands back a value, not a promise it would wait for: the
// lookup asks synchronously (same origin, so the session cookie goes along).
const char *userSelfScript = R"JS(
(function () {
  try {
    var request = new XMLHttpRequest();
    request.open("GET", "/api/user/self", false);
    request.setRequestHeader("Accept", "application/json");
    request.send();
    var body = JSON.parse(request.responseText);
    var data = (body && body.data) || {};
    return JSON.stringify({id: data.id || 0, quota: data.quota || 0, used: data.used_quota || 0});
  } catch (e) {
    return "null";
  }
})()
)JS";

QString platformHost()
{
    return QUrl(platformBaseUrl()).host();
}

// scheme://host[:port] of the platform.
QString platformOrigin()
{
    const QUrl base(platformBaseUrl());
    return base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::StripTrailingSlash);
}

// Joins four random 32-bit numbers as eight hex digits each, so the token has 32 characters. The
// zero padding keeps that length: 0x1f becomes 0000001f.
QString newToken()
{
    QString token;
    for (int i = 0; i < 4; ++i)
        token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return token;
}

// As root the web engine ends the whole program unless its sandbox is
// switched off explicitly.
bool webEngineUsable()
{
    return geteuid() != 0 || !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX");
}

} // namespace

LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent)
    , m_token(newToken())
{
    setWindowTitle(tr("Login Authorization"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(460, 640);
    setMinimumSize(420, 580);
    if (platformBaseUrl().trimmed().isEmpty()) {
        // Nothing to load: the installation names no cloud platform.
        setupNoPlatformUI();
        return;
    }
    // setupUI has to come first, because watchSessionCookie returns at once without a web view.
    // The watch in turn precedes the load, so that a cookie set by the page is seen.
    setupUI();
    watchSessionCookie();
    startLocalServer();
    if (m_port == 0) {
        qWarning() << "LoginDialog: no local login channel, the page is not loaded";
        m_status->setText(tr("Failed to start local login channel. Please retry."));
        return;
    }
    m_loginPageUrl = QUrl(platformBaseUrl() + QStringLiteral("/login_bridge.html?ws=ws://localhost:%1/%2").arg(m_port).arg(m_token));
    if (!m_webView) {
        qWarning() << "LoginDialog: no web view, the page is not loaded";
        return;
    }
    // The script acts on documents created after it is inserted, so it goes in before the delayed
    // load.
    installEarlyScript();
    QTimer::singleShot(100, this, &LoginDialog::loadLoginPage);
}

LoginDialog::~LoginDialog()
{
    if (m_bridge) {
        // Disconnecting first keeps the close from calling onWebSocketDisconnected, which could
        // start the key choice in a dialog that is being destroyed.
        m_bridge->disconnect(this);
        m_bridge->close(QWebSocketProtocol::CloseCodeNormal, QString());
        m_bridge->deleteLater();
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
    }
}

void LoginDialog::setupNoPlatformUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    m_status = new QLabel(tr("No cloud platform is configured for this installation, so there is no account to sign "
                             "in to.\n\nThe assistant uses the models of your own: open Settings in the account "
                             "menu, add a model (API base URL, model ID and API key) and make it the active model."),
                          this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setStyleSheet(QStringLiteral("QLabel { color: #5b6575; font-size: 14px; }"));
    layout->addWidget(m_status, 1);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &LoginDialog::onRejectClicked);
    layout->addWidget(close, 0, Qt::AlignHCenter);
}

void LoginDialog::setupUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_status = new QLabel(tr("Loading authorization page…"), this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setStyleSheet(QStringLiteral("QLabel { background: #f4f6f8; color: #5b6575; font-size: 14px; }"));
    layout->addWidget(m_status);
    if (!webEngineUsable()) {
        qWarning() << "LoginDialog: the web engine needs QTWEBENGINE_DISABLE_SANDBOX=1 when run as root";
        // m_webView stays null here, and the later steps test for that.
        return;
    }
    m_webView = new QWebEngineView(this);
    m_webView->hide();
    layout->addWidget(m_webView, 1);
    connect(m_webView, &QWebEngineView::loadFinished, this, [this] {
        m_status->hide();
        m_webView->show();
    });
}

void LoginDialog::watchSessionCookie()
{
    if (!m_webView)
        return;
    if (QWebEngineCookieStore *store = QWebEngineProfile::defaultProfile()->cookieStore())
        connect(store, &QWebEngineCookieStore::cookieAdded, this, &LoginDialog::captureSessionCookie);
}

void LoginDialog::captureSessionCookie(const QNetworkCookie &cookie)
{
    // The containment test lets a domain with a leading dot match. A later cookie replaces an
    // earlier one, so the last one received before the key is chosen goes out with loginSuccess.
    const QString host = platformHost();
    if (host.isEmpty() || !cookie.domain().contains(host, Qt::CaseInsensitive) || cookie.name() != "session")
        return;
    m_sessionCookie = QString::fromUtf8(cookie.value()).trimmed();
    qDebug() << "LoginDialog: session cookie captured";
}

void LoginDialog::startLocalServer()
{
    if (m_server)
        return;
    m_server = new QWebSocketServer(QStringLiteral("LoginServer"), QWebSocketServer::NonSecureMode, this);
    // Port 0 asks the system for a free port; serverPort tells which one it gave, and the page
    // address is built from it.
    if (m_server->listen(QHostAddress::LocalHost, 0)) {
        m_port = m_server->serverPort();
        connect(m_server, &QWebSocketServer::newConnection, this, &LoginDialog::onWebSocketNewConnection);
        qDebug() << "LoginDialog: login channel on port" << m_port;
    } else {
        m_port = 0;
        qWarning() << "LoginDialog: login channel failed:" << m_server->errorString();
    }
}

void LoginDialog::installEarlyScript()
{
    if (!m_webView || !m_webView->page())
        return;
    QWebEngineScript script;
    script.setName(QStringLiteral("corvid-embed-early"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromUtf8(earlyScript));
    m_webView->page()->scripts().insert(script);
}

void LoginDialog::loadLoginPage()
{
    if (!m_webView) {
        qWarning() << "LoginDialog: no web view to load the page in";
        return;
    }
    // The query holds the token, so the log gets the address without it.
    qDebug() << "LoginDialog: loading" << m_loginPageUrl.toString(QUrl::RemoveQuery);
    m_webView->setUrl(m_loginPageUrl);
}

// The path must be a slash and this dialog's token, as given out in the page address. An empty
// origin passes, since clients other than browsers may send none; any other must equal the
// platform's scheme, host and port, ignoring case.
bool LoginDialog::isAcceptable(QWebSocket *socket) const
{
    if (socket->requestUrl().path() != QLatin1Char('/') + m_token)
        return false;
    const QString origin = socket->origin().trimmed();
    return origin.isEmpty() || origin.compare(platformOrigin(), Qt::CaseInsensitive) == 0;
}

void LoginDialog::onWebSocketNewConnection()
{
    QWebSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (!isAcceptable(socket)) {
        qWarning() << "LoginDialog: refused a login connection without this dialog's token or from another origin";
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QString());
        socket->deleteLater();
        return;
    }
    // While one page holds the channel, a further valid connection is closed and the first one
    // stays.
    if (m_bridge) {
        socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
        socket->deleteLater();
        return;
    }
    m_bridge = socket;
    connect(socket, &QWebSocket::textMessageReceived, this, &LoginDialog::onWebSocketTextMessageReceived);
    connect(socket, &QWebSocket::disconnected, this, &LoginDialog::onWebSocketDisconnected);
    qDebug() << "LoginDialog: login page connected";
}

// Takes a JSON document or a bare key. JSON replaces the whole list, with one entry per object and
// other array elements skipped; text that does not parse is added as a key under the name User. An
// empty message changes nothing.
void LoginDialog::onWebSocketTextMessageReceived(const QString &message)
{
    qDebug() << "LoginDialog: message of" << message.size() << "characters";
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (!message.isEmpty())
            m_keys.append(QJsonObject{{QStringLiteral("name"), tr("User")}, {QStringLiteral("key"), message}});
    } else {
        m_keys.clear();
        if (doc.isArray()) {
            for (const QJsonValue &value : doc.array()) {
                if (value.isObject())
                    m_keys.append(value.toObject());
            }
        } else if (doc.isObject()) {
            m_keys.append(doc.object());
        }
    }
    if (!m_keys.isEmpty())
        qDebug() << "LoginDialog:" << m_keys.size() << "keys received";
}

// The disconnect marks the end of sending, so the sign-in goes on from here, provided a key came.
// Clearing m_bridge lets a new connection take the channel.
void LoginDialog::onWebSocketDisconnected()
{
    if (m_bridge) {
        m_bridge->deleteLater();
        m_bridge = nullptr;
    }
    qDebug() << "LoginDialog: login page disconnected";
    if (!m_keys.isEmpty())
        fetchUserSelf();
}

void LoginDialog::onRejectClicked()
{
    reject();
}

// The answer arrives later, in onUserSelfResult. Without a page to ask, the choice goes ahead and
// the user id can still come from the cookie.
void LoginDialog::fetchUserSelf()
{
    if (!m_webView || !m_webView->page()) {
        chooseKey();
        return;
    }
    m_webView->page()->runJavaScript(QString::fromUtf8(userSelfScript), QWebEngineScript::MainWorld,
                                     [this](const QVariant &result) { onUserSelfResult(result.toString()); });
}

// Each outcome leads to chooseKey, because the lookup only adds the user id. The script's "null",
// unreadable text or an id of 0 leaves m_userId as it was.
void LoginDialog::onUserSelfResult(const QString &result)
{
    const QString text = result.trimmed();
    if (!text.isEmpty() && text != QLatin1String("null")) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isObject()) {
            const int id = doc.object().value(QStringLiteral("id")).toInt();
            if (id > 0)
                m_userId = id;
            qDebug() << "LoginDialog: user" << id << "quota" << doc.object().value(QStringLiteral("quota")).toDouble();
        }
    }
    chooseKey();
}

void LoginDialog::chooseKey()
{
    if (m_keys.isEmpty())
        return;
    QStringList items;
    for (const QJsonObject &entry : qAsConst(m_keys)) {
        const QString key = entry.value(QStringLiteral("key")).toString();
        // Shows the first and last four characters of the key: abcd1234wxyz appears as abcd...wxyz
        // behind its name.
        items.append(QStringLiteral("%1 (%2...%3)").arg(entry.value(QStringLiteral("name")).toString(), key.left(4), key.right(4)));
    }
    QInputDialog chooser(this);
    chooser.setWindowTitle(tr("Select Identity"));
    chooser.setLabelText(tr("Please select the Key to use:"));
    chooser.setComboBoxItems(items);
    chooser.setOption(QInputDialog::UseListViewForComboBoxItems, true);
    chooser.setOkButtonText(tr("OK"));
    chooser.setCancelButtonText(tr("Cancel"));
    chooser.setWindowFlags(chooser.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The labels stand in the order of m_keys, so a label's index is also its key's index.
    // Cancelling gives -1 and leaves the dialog open.
    const int index = chooser.exec() == QDialog::Accepted ? items.indexOf(chooser.textValue()) : -1;
    if (index < 0) {
        qDebug() << "LoginDialog: no key chosen";
        return;
    }
    const QString name = m_keys.at(index).value(QStringLiteral("name")).toString();
    const QString key = m_keys.at(index).value(QStringLiteral("key")).toString();
    // The page's answer has priority and the cookie is the fallback. If neither gives an id,
    // loginSuccess carries 0.
    if (m_userId <= 0 && !m_sessionCookie.trimmed().isEmpty()) {
        const int id = sessionCookieUserId(m_sessionCookie);
        if (id > 0)
            m_userId = id;
    }
    emit loginSuccess(name, key, m_sessionCookie, m_userId);
    accept();
}
