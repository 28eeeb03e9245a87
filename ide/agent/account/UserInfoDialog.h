#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class AgentHttpExchange;
class QLabel;
class QNetworkAccessManager;
class QScrollArea;
class QTableWidget;
class TokenUsagePieWidget;

// "Account balance": the signed-in user's wallet, billing preference,
// subscriptions and the plans on sale, asked of the cloud account service
// afresh at every show with the session cookie and the user id. The cookie
// goes to the platform's own https origin only (or to a loopback one).
class UserInfoDialog : public QDialog
{
    Q_OBJECT
public:
    UserInfoDialog(const QString &displayName, const QString &sessionCookie, int userId, QWidget *parent = nullptr);

    int userId() const { return m_userId; }
    QString formatQuota(qint64 units, bool unlimited) const;
    static QString formatTokens(qint64 units, bool unlimited = false);
    static qint64 quotaNumber(const QJsonValue &value);

signals:
    void userIdResolved(int userId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum Kind { UserSelf = 0, SubscriptionSelf = 1, Plans = 2, Status = 3 };

    void buildUi();
    QTableWidget *makeTable(const QStringList &headers);
    static void fitTableHeight(QTableWidget *table);
    void refresh();
    void sendRequest(const QString &path, Kind kind);
    void onReplyFinished(AgentHttpExchange *call, const QString &path, Kind kind, int generation);
    void finishLoad();
    void render(const QJsonObject &view);
    void showError(const QString &message);
    void fillRemainDisplay(QJsonObject &subscription) const;
    static QJsonObject normalizePlan(QJsonObject plan);
    static void attachPlan(QJsonObject &subscription, const QJsonArray &plans);
    static void setRow(QTableWidget *table, int row, const QStringList &cells);

    QString m_displayName;
    QString m_sessionCookie;
    int m_userId = 0;
    QNetworkAccessManager *m_network = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_remaining = nullptr;
    QLabel *m_used = nullptr;
    QLabel *m_billing = nullptr;
    TokenUsagePieWidget *m_ring = nullptr;
    QScrollArea *m_scroll = nullptr;
    QTableWidget *m_overview = nullptr;
    QTableWidget *m_subscriptions = nullptr;
    QTableWidget *m_plans = nullptr;
    int m_pending = 0;
    int m_generation = 0;
    bool m_userFailed = false;
    QString m_errorText;
    QJsonObject m_user;
    QJsonObject m_subscription;
    QJsonArray m_planList;
    QJsonObject m_statusRecord;
};
