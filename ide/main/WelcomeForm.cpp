/*
 * Builds the welcome tab, decides which page its web view loads and passes clicks on to the main
 * window. The constructor does nearly all the work in order: widgets first, then the page address,
 * then the list entries, and the click connections last. The address runs through three static
 * functions, each taking the result of the one before: the setting is checked for replacement,
 * resolved to a URL, then swapped for its Chinese edition. Web addresses the view tries to reach
 * pass through the custom page class to the static navigation rule.
 */
#include "WelcomeForm.h"

#include "MainWindow.h"

#include <app/Global.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <unistd.h>

namespace {

class WelcomeWebPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        const QString scheme = url.scheme().toLower();
        // The frame flag is not passed on, so web addresses in embedded frames meet the same rule
        // as the main page.
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return WelcomeForm::acceptNavigation(url, type);
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

} // namespace

WelcomeForm::WelcomeForm(MainWindow *mainWindow) : QWidget(mainWindow), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("WelcomeForm"));
    setWindowTitle(tr("Welcome Screen"));
    resize(997, 702);
    setAutoFillBackground(false);

    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("widgetButtom"));
    grid->addWidget(frame);
    auto *row = new QHBoxLayout(frame);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    auto *group = new QGroupBox(frame);
    group->setObjectName(QStringLiteral("groupBox"));
    auto *left = new QVBoxLayout(group);
    left->setContentsMargins(50, 50, 20, 25);
    left->addWidget(new QLabel(tr("Basic operation"), group));
    m_basicList = new QListWidget(group);
    m_basicList->setObjectName(QStringLiteral("basicList"));
    m_basicList->setFixedHeight(100);
    m_basicList->setMaximumWidth(200);
    left->addWidget(m_basicList);
    left->addWidget(new QLabel(tr("Recent project list "), group));
    m_recentList = new QListWidget(group);
    m_recentList->setObjectName(QStringLiteral("recentList"));
    m_recentList->setMaximumWidth(200);
    m_recentList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    left->addWidget(m_recentList);
    row->addWidget(group);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->setContentsMargins(0, 10, 20, 0);
    // As root the web engine ends the whole program unless its sandbox is
    // switched off explicitly; the page then goes without its web view.
    if (geteuid() != 0 || !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        m_webView = new QWebEngineView(frame);
        m_webView->setObjectName(QStringLiteral("webWidget"));
        m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The view is the page's parent and deletes it. The page has to be in place before load()
        // below, or the first address would bypass the navigation rule.
        m_webView->setPage(new WelcomeWebPage(m_webView));
        right->addWidget(m_webView);
    } else {
        qWarning().noquote() << "The welcome page is shown without its web view: run as root, the web engine needs "
                                "QTWEBENGINE_DISABLE_SANDBOX=1.";
        right->addStretch();
    }
    row->addLayout(right, 1);

    m_basicList->setCursor(Qt::PointingHandCursor);
    m_recentList->setCursor(Qt::PointingHandCursor);

    Global_Param &params = Global::instance()->params;
    QString setting = params.value(QStringLiteral("WELCOME_URL")).toString().trimmed();
    // The replacement is written back to the settings, so the next start reads the built-in
    // address directly.
    if (replacesWelcomeSetting(setting, QCoreApplication::organizationDomain())) {
        setting = defaultWelcomeUrl();
        (void)params.setValue(QStringLiteral("WELCOME_URL"), setting);
    }
    m_requestedUrl = welcomeUrl(setting, QCoreApplication::applicationDirPath());
    // A page that has a Chinese edition beside it (name_zh_CN.html) is shown in it under Chinese.
    if (params.value(QStringLiteral("LANGUAGE")).toInt() == 1)
        m_requestedUrl = chineseEdition(m_requestedUrl);
    // Without a web view the address is still kept for requestedUrl(), but nothing is loaded.
    if (m_requestedUrl.isValid() && m_webView)
        m_webView->load(m_requestedUrl);

    // Passing the list as parent appends the item to it. Both pointers are kept because the click
    // handler tells the entries apart by pointer, not by their translated text.
    m_newItem = new QListWidgetItem(QIcon(QStringLiteral(":/ambrel/images/welcome2.png")), tr("New Project..."),
                                    m_basicList);
    m_openItem = new QListWidgetItem(QIcon(QStringLiteral(":/ambrel/images/welcome3.png")), tr("Open Project..."),
                                     m_basicList);
    // Each project by its name first, then the folder it lies in, cut in the middle where the panel is narrow:
    // two projects of one folder differ at a glance. The tooltip holds the whole path.
    m_recentList->setTextElideMode(Qt::ElideMiddle);
    m_recentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString &entry : m_mainWindow->session().recentProjects()) {
        const QString path = normalizedRecentPath(entry);
        const QFileInfo folder(path);
        // For "/home/user/pump/" the path is "/home/user/pump" and the entry reads "pump —
        // /home/user". A path without a last component is shown whole.
        const QString text = folder.fileName().isEmpty()
                                 ? QDir::toNativeSeparators(path)
                                 : QStringLiteral("%1 \u2014 %2").arg(folder.fileName(), QDir::toNativeSeparators(folder.path()));
        auto *item = new QListWidgetItem(QIcon(QStringLiteral(":/ambrel/images/welcome.png")), text, m_recentList);
        // The click handler reads the path from here, since the shown text puts the name first and
        // cannot serve as a path.
        item->setData(Qt::UserRole, path);
        item->setToolTip(QDir::toNativeSeparators(path));
    }
    setStyleSheet(QStringLiteral(
        "QFrame { background: #ffffff; }"
        "QGroupBox { border: none; border-right: 1px solid #D0D0D0; }"
        "QGroupBox::title { padding: 0px; }"
        "QListWidget { border: none; outline: none; background: transparent; }"
        "QListWidget::item { padding: 5px; color: #0066cc; }"
        "QListWidget::item:hover { background: #e0e0e0; }"));

    // The slot names also match the pattern of QMetaObject::connectSlotsByName(); calling that
    // here as well would run each handler twice per click.
    connect(m_basicList, &QListWidget::itemClicked, this, &WelcomeForm::on_basicList_itemClicked);
    connect(m_recentList, &QListWidget::itemClicked, this, &WelcomeForm::on_recentList_itemClicked);
}

WelcomeForm::~WelcomeForm() = default;

bool WelcomeForm::replacesWelcomeSetting(const QString &text, const QString &makerHost)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    const QUrl url(trimmed);
    // Unreadable text and an unknown maker leave the user's setting alone.
    if (!url.isValid() || makerHost.isEmpty())
        return false;
    const QString host = url.host().toLower();
    const QString maker = makerHost.toLower();
    return host == maker || host == QStringLiteral("www.") + maker;
}

// The order of the tests matters: known schemes, then double slashes, then absolute paths, and
// what remains is taken relative to the application folder. Blank text gives an invalid URL.
QUrl WelcomeForm::welcomeUrl(const QString &text, const QString &applicationFolder)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    for (const char *scheme : {"qrc:", "http:", "https:", "file:"}) {
        if (trimmed.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return QUrl(trimmed, QUrl::TolerantMode);
    }
    // Tested before the single slash below, which would otherwise strip both slashes and look
    // under the application folder.
    if (trimmed.startsWith(QLatin1String("\\\\")) || trimmed.startsWith(QLatin1String("//")))
        return QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
    // One leading slash does not mean the file system's root: with the application in /opt/ide,
    // "/doc/a.html" becomes /opt/ide/doc/a.html. Paths with a drive letter on Windows do count as
    // absolute.
    const bool rooted = trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('\\'));
    if (!rooted && QDir::isAbsolutePath(trimmed))
        return QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
    QString rest = trimmed;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A slash left in front would make QFileInfo ignore the application folder. Text of a lone
    // slash ends up empty and gives an invalid URL.
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(QFileInfo(QDir(applicationFolder), rest).absoluteFilePath());
}

QUrl WelcomeForm::chineseEdition(const QUrl &url)
{
    const bool resource = url.scheme() == QLatin1String("qrc");
    // Web addresses and invalid URLs come back unchanged, as there is no file to look for beside
    // them.
    if (!resource && !url.isLocalFile())
        return url;
    // Qt's file classes name resources with ":" where URLs use "qrc:", so qrc:/a/index.html is
    // looked up as :/a/index.html and its edition as :/a/index_zh_CN.html.
    const QFileInfo page(resource ? QLatin1Char(':') + url.path() : url.toLocalFile());
    const QString name = page.completeBaseName() + QStringLiteral("_zh_CN.") + page.suffix();
    const QString edition = page.dir().filePath(name);
    if (!QFileInfo::exists(edition))
        return url;
    if (!resource)
        return QUrl::fromLocalFile(edition);
    // Copying the URL keeps its query and fragment; mid(1) drops the ":" again to leave a plain
    // URL path.
    QUrl chinese(url);
    chinese.setPath(edition.mid(1));
    return chinese;
}

// Has a side effect besides its answer: it may start the browser. NavigationTypeTyped also covers
// an explicit load(), so a web address in WELCOME_URL opens in the browser too.
bool WelcomeForm::acceptNavigation(const QUrl &url, QWebEnginePage::NavigationType type)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return true;
    if (type == QWebEnginePage::NavigationTypeLinkClicked || type == QWebEnginePage::NavigationTypeTyped
        || type == QWebEnginePage::NavigationTypeRedirect)
        QDesktopServices::openUrl(url);
    // Other kinds, such as form submissions or reloads, are refused without opening anything.
    return false;
}

// Separators are converted first so that trailing backslashes are removed as well: "C:\work\pump\"
// becomes "C:/work/pump". A path of slashes alone becomes empty.
QString WelcomeForm::normalizedRecentPath(const QString &path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

void WelcomeForm::on_basicList_itemClicked(QListWidgetItem *item)
{
    // This entry names no project, so an empty path is passed. A null item matches neither entry.
    if (item == m_openItem)
        m_mainWindow->openProject(QString());
    else if (item == m_newItem)
        m_mainWindow->on_actionNFile_triggered();
    if (item)
        item->setSelected(false);
}

void WelcomeForm::on_recentList_itemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    // The path is copied out and the selection cleared first, so the item is not touched once the
    // window starts opening the project.
    const QString path = item->data(Qt::UserRole).toString();
    item->setSelected(false);
    m_mainWindow->openProject(path);
}
