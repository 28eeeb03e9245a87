#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

class MainWindow;
class QListWidget;
class QListWidgetItem;
class QWebEngineView;

// The welcome tab: "New Project..." and "Open Project..." with the recent
// projects on the left, the page WELCOME_URL names on the right. Links to
// web sites open in the system's browser, never in the view.
class WelcomeForm : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeForm(MainWindow *mainWindow);
    ~WelcomeForm() override;

    QListWidget *basicList() const { return m_basicList; }
    QListWidget *recentList() const { return m_recentList; }
    // Null when run as root with the web engine's sandbox on.
    QWebEngineView *webView() const { return m_webView; }
    // What the view was asked to load; invalid when WELCOME_URL gives none.
    QUrl requestedUrl() const { return m_requestedUrl; }

    static QString defaultWelcomeUrl() { return QStringLiteral("qrc:/ambrel/welcome/index.html"); }
    // Whether the setting is replaced by the built-in page: blank, or the
    // maker's site with or without "www.".
    static bool replacesWelcomeSetting(const QString &text, const QString &makerHost);
    // The address of a WELCOME_URL text; paths count from the application folder.
    static QUrl welcomeUrl(const QString &text, const QString &applicationFolder);
    // The page's Chinese edition (name_zh_CN.html beside it) when there is one, else the page.
    static QUrl chineseEdition(const QUrl &url);
    // Whether the view itself may go to the address; web sites go to the
    // system's browser when the user asked for them.
    static bool acceptNavigation(const QUrl &url, QWebEnginePage::NavigationType type);
    // A recent entry as listed: '/' separators and no trailing one.
    static QString normalizedRecentPath(const QString &path);

public slots:
    void on_basicList_itemClicked(QListWidgetItem *item);
    void on_recentList_itemClicked(QListWidgetItem *item);

private:
    MainWindow *m_mainWindow;
    QListWidget *m_basicList = nullptr;
    QListWidget *m_recentList = nullptr;
    QWebEngineView *m_webView = nullptr;
    QListWidgetItem *m_newItem = nullptr;
    QListWidgetItem *m_openItem = nullptr;
    QUrl m_requestedUrl;
};
