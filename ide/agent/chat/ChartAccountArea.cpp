/*
 * Shows the user's avatar and name and runs the account menu behind the avatar: login, logout,
 * settings, balance and the web pages of the account. The user registry holds the state; this
 * widget keeps no copy and asks loggedIn() whenever it matters. The menu is brought up to date
 * just before it opens, the name when the registry reports a change and after a login or logout.
 * The registry may be null, and the panel then shows an anonymous user.
 */
#include "ChartAccountArea.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/account/LoginDialog.h>
#include <agent/account/UserInfoDialog.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/settings/AiAgentSettingsDialog.h>
#include <agent/settings/ChartUserRegistry.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kAvatarIcon[] = ":/ambrel/images/chart_session_user_avatar.png";

// The user's name on one line: a name wider than the panel ends in an
// ellipsis instead of being cut, and the tool tip holds it whole.
class NameLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout make the label narrower than its text; QLabel itself
    // would ask for the full width and the ellipsis would never appear.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces QLabel's own painting. Only the drawn text is shortened, text() keeps the full
    // name, which the tool tip is taken from.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect room = contentsRect();
        painter.drawText(room, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

// A dialog of the account runs modally inside the nested-loop guard, so the panes' pulses rest meanwhile.
int runGuarded(QDialog &dialog)
{
    // enter() and leave() have to stay paired around exec(), which returns only when the dialog is
    // closed.
    ChartNestedLoopGuard::enter();
    const int result = dialog.exec();
    ChartNestedLoopGuard::leave();
    return result;
}

} // namespace

ChartAccountArea::ChartAccountArea(ChartUserRegistry *registry, QWidget *content)
    : QWidget(content), m_registry(registry), m_content(content)
{
    setObjectName(QStringLiteral("ChartSessionUserProfile"));
    // Without this attribute a QWidget subclass does not paint the background and border of its
    // style sheet. The selector there matches the object name set above, so the two must change
    // together.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(68);
    setStyleSheet(QStringLiteral("QWidget#ChartSessionUserProfile { background-color: #ffffff; border: 1px solid "
                                 "#e0e0e0; border-radius: 8px;}"));
    auto *layout = new QHBoxLayout(this);
    // At the panel's narrowest a name like "Local user" fits beside the avatar.
    layout->setContentsMargins(10, 8, 8, 8);
    layout->setSpacing(8);

    m_avatar = new QPushButton(this);
    m_avatar->setObjectName(QStringLiteral("UserAvatarLabel"));
    m_avatar->setFlat(true);
    m_avatar->setFixedSize(48, 48);
    m_avatar->setCursor(Qt::PointingHandCursor);
    m_avatar->setIconSize(QSize(40, 40));
    m_avatar->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 24px; background: "
                                           "transparent; padding: 0; }QPushButton:hover { background: "
                                           "palette(alternate-base); }"));
    m_avatar->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_avatar, 0);

    auto *nameColumn = new QWidget(this);
    auto *nameLayout = new QVBoxLayout(nameColumn);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(0);
    m_name = new NameLabel(tr("Anonymous"), nameColumn);
    m_name->setObjectName(QStringLiteral("UserNameLabel"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_name->setStyleSheet(QStringLiteral("QLabel#UserNameLabel { font-size: 15px; font-weight: bold; }"));
    // The equal stretches above and below keep the name centred in the height of the panel.
    nameLayout->addStretch(1);
    nameLayout->addWidget(m_name);
    nameLayout->addStretch(1);
    layout->addWidget(nameColumn, 1);

    m_menu = new QMenu(content);
    m_menu->setObjectName(QStringLiteral("ChartSessionAccountMenu"));
    m_login = m_menu->addAction(tr("Login"), this, &ChartAccountArea::login);
    m_logout = m_menu->addAction(tr("Logout"), this, &ChartAccountArea::logout);
    m_menu->addSeparator();
    m_settings = m_menu->addAction(tr("Settings"), this, &ChartAccountArea::openAiSettings);
    m_menu->addSeparator();
    // The zero timer lets the menu finish its click before the modal dialog starts a loop of its
    // own. The login may end in between, so openAccountInfo() checks it again.
    m_balance = m_menu->addAction(tr("Account balance"), this, [this] {
        if (loggedIn())
            QTimer::singleShot(0, this, &ChartAccountArea::openAccountInfo);
    });
    m_changePassword = m_menu->addAction(tr("Change password"), this,
                                         [this] { openAccountPage(QStringLiteral("/forgot-password")); });
    m_register = m_menu->addAction(tr("Register"), this, [this] { openAccountPage(QStringLiteral("/register")); });
    connect(m_menu, &QMenu::aboutToShow, this, &ChartAccountArea::updateAccountMenu);
    // A left click opens the menu under the avatar's lower left corner, a right click at the mouse
    // pointer.
    connect(m_avatar, &QPushButton::clicked, this,
            [this] { m_menu->popup(m_avatar->mapToGlobal(QPoint(0, m_avatar->height()))); });
    connect(m_avatar, &QPushButton::customContextMenuRequested, this, [this] { m_menu->popup(QCursor::pos()); });
    if (m_registry)
        connect(m_registry, &ChartUserRegistry::userContextChanged, this, &ChartAccountArea::refreshUserProfile);

    // The signals report later changes only, so the first state is set by hand.
    updateAccountMenu();
    refreshUserProfile();
}

// All trailing slashes of the base are cut and the path brings its own, so a base ending in "//"
// with "/register" still gives a single slash between them.
QUrl ChartAccountArea::accountPageUrl(const QString &path)
{
    QString host = AiServiceSettings::current().platformBaseUrl.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return QUrl(host + path);
}

bool ChartAccountArea::loggedIn() const
{
    // A key of blanks counts as logged out. True also implies that the registry is not null, which
    // callers rely on when they use it without a check of their own.
    return m_registry && !m_registry->apiKey().trimmed().isEmpty();
}

void ChartAccountArea::openAccountPage(const QString &path)
{
    // Without a platform there is no page to open, so the user is told how to work with a model of
    // their own instead.
    if (!ChartUserRegistry::platformConfigured()) {
        ModernMessageBox::information(m_content, tr("Account"), noPlatformText());
        return;
    }
    QDesktopServices::openUrl(accountPageUrl(path));
}

QString ChartAccountArea::noPlatformText()
{
    return tr("No cloud platform is configured for this installation, so there is no account to sign in to. The "
              "assistant uses the models of your own: add one in Settings (API base URL, model ID and API key) and "
              "make it the active model.");
}

void ChartAccountArea::refreshUserProfile()
{
    const bool local = m_registry && m_registry->isLocalIdentity();
    // A login takes precedence over the local identity; "Anonymous" is left for neither, or for no
    // registry.
    m_name->setText(loggedIn() ? m_registry->userName() : local ? tr("Local user") : tr("Anonymous"));
    m_name->setToolTip(m_name->text());
    m_avatar->setText(QString());
    m_avatar->setIcon(QIcon(QLatin1String(kAvatarIcon)));
}

void ChartAccountArea::updateAccountMenu()
{
    // Login and logout exclude each other, and the balance needs an account. The other entries
    // stay visible in both states.
    const bool in = loggedIn();
    m_login->setVisible(!in);
    m_logout->setVisible(in);
    m_balance->setVisible(in);
}

void ChartAccountArea::login()
{
    LoginDialog dialog(m_content);
    // The signal arrives while the dialog's loop is still running. The same four values go to the
    // live registry and to the saved login, so that both name the same user.
    connect(&dialog, &LoginDialog::loginSuccess, this,
            [this](const QString &name, const QString &key, const QString &cookie, int userId) {
                if (m_registry) {
                    m_registry->setLogin(name, key, cookie, userId);
                    ChartUserRegistry::saveLogin(name, key, cookie, userId);
                }
                refreshUserProfile();
            });
    runGuarded(dialog);
}

void ChartAccountArea::logout()
{
    if (m_registry) {
        // The saved login goes together with the live one; left behind, it would still hold the
        // user who logged out.
        ChartUserRegistry::removeSavedLogin();
        m_registry->logout();
    }
    refreshUserProfile();
}

void ChartAccountArea::openAiSettings()
{
    // The dialog edits the registry's settings object, so without one there is nothing to open.
    // The account's key is passed on only while logged in, otherwise an empty text.
    if (!m_registry || !m_registry->aiSettings())
        return;
    AiAgentSettingsDialog dialog(m_registry->aiSettings(), loggedIn() ? m_registry->apiKey() : QString(), m_content);
    runGuarded(dialog);
}

void ChartAccountArea::openAccountInfo()
{
    if (!loggedIn())
        return;
    UserInfoDialog dialog(m_registry->userName(), m_registry->sessionCookie(), m_registry->userId(), m_content);
    // The dialog may find out the user id on its own. An id of 0 or less is ignored, so it cannot
    // overwrite the stored one.
    connect(&dialog, &UserInfoDialog::userIdResolved, this, [this](int userId) {
        if (!m_registry || userId <= 0)
            return;
        // setLogin() takes all four values at once, so the other three are read first and handed
        // back unchanged; only the id is new.
        const QString name = m_registry->userName();
        const QString key = m_registry->apiKey();
        const QString cookie = m_registry->sessionCookie();
        m_registry->setLogin(name, key, cookie, userId);
        ChartUserRegistry::saveLogin(name, key, cookie, userId);
    });
    runGuarded(dialog);
}
