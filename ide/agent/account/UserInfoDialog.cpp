/*
 * Shows the balance, subscriptions and plans of the signed-in account. Showing the dialog starts
 * refresh, which checks the session, clears the last data and sends four requests; onReplyFinished
 * sorts each answer into its own member and counts down m_pending. The last answer runs
 * finishLoad, which brings the differing answer shapes into one JSON view, and render writes that
 * view into the widgets. Formatting waits until then because the currency settings come from one
 * of the four answers. m_generation ties answers to the refresh that asked for them, and showError
 * is the other way out of a load.
 */
#include "UserInfoDialog.h"

#include <agent/llm/AgentHttp.h>
#include <agent/llm/LlmModels.h>
#include <agent/settings/SessionCookie.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPainter>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <cmath>

// The round chart of the wallet: a grey ring, an arc for the used share and
// the share in percent in its centre.
class TokenUsagePieWidget : public QWidget
{
public:
    explicit TokenUsagePieWidget(QWidget *parent)
        : QWidget(parent)
    {
    }

    // The dialog sets both, clamped to zero or more, and calls update() to have them drawn.
    qint64 used = 0;
    qint64 remaining = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The 16 pixel margin leaves room for the 15 pixel pen, half of which falls outside the
        // rectangle.
        const QRectF r = QRectF(rect()).adjusted(16, 16, -16, -16);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(QColor(QStringLiteral("#e6e8ec"))), 15, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter.drawEllipse(r);
        const qint64 total = used + remaining;
        // The dash stays, and no arc is drawn, when both amounts are 0, as after an error.
        QString text = QString(QChar(0x2014));
        if (total > 0) {
            const double share = qBound(0.0, double(used) / double(total), 1.0);
            // Rounds to whole degrees: used 1 and remaining 3 give a share of 0.25, 90 degrees and
            // the text 25%.
            const int degrees = int(std::floor(share * 360.0 + 0.5));
            // The stops run counter-clockwise from the top while the arc runs clockwise, so a
            // short arc shows the colours near stop 1.0.
            QConicalGradient gradient(r.center(), 90);
            gradient.setColorAt(0.0, QColor(QStringLiteral("#163f9e")));
            gradient.setColorAt(0.35, QColor(QStringLiteral("#1f6fd0")));
            gradient.setColorAt(0.7, QColor(QStringLiteral("#3eb6d4")));
            gradient.setColorAt(1.0, QColor(QStringLiteral("#7ad7e4")));
            painter.setPen(QPen(QBrush(gradient), 15, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
            // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: 90 *
            // 16 starts at the top, and the negative span runs clockwise. The minimum of one
            // degree keeps a tiny share visible, such as 0.001, which rounds to 0 degrees.
            painter.drawArc(r, 90 * 16, -16 * qMax(degrees, 1));
            text = QStringLiteral("%1%").arg(int(std::floor(share * 100.0 + 0.5)));
        }
        QFont font = this->font();
        font.setFamily(QStringLiteral("Segoe UI"));
        font.setPixelSize(30);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(QColor(QStringLiteral("#002d5f")));
        painter.drawText(rect(), Qt::AlignCenter, text);
    }
};

namespace {

// Shown in the tables where a value is absent.
const QString dash = QString(QChar(0x2014));

// An answer counts as successful when success or code is the JSON value true. Numbers and strings
// do not count, so a code of 200 alone is a failure.
bool isSuccessEnvelope(const QJsonObject &object)
{
    const QJsonValue success = object.value(QStringLiteral("success"));
    const QJsonValue code = object.value(QStringLiteral("code"));
    return (success.isBool() && success.toBool()) || (code.isBool() && code.toBool());
}

// Keeps zero, negative and non-numeric settings out of the arithmetic; formatQuota divides by one
// of these values. A number sent as a string gives the fallback too.
double positiveOr(const QJsonValue &value, double fallback)
{
    const double n = value.isDouble() ? value.toDouble() : fallback;
    return n > 0.0 ? n : fallback;
}

QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// Zero or less means no date. Other values are seconds since the epoch and are shown in local
// time.
QString dateText(qint64 seconds)
{
    if (seconds <= 0)
        return dash;
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Only an https platform, or one on this machine, is given the session cookie.
bool mayCarryCookie(const QUrl &base)
{
    if (base.scheme() == QLatin1String("https"))
        return !base.host().isEmpty();
    // A host that is a name gives a null address here, so localhost is the one name that passes
    // over http.
    const QHostAddress address(base.host());
    return base.scheme() == QLatin1String("http")
        && (base.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()));
}

} // namespace

// An id of zero or less is stored as 0, which refresh reads as unknown and tries to replace from
// the cookie. Trimming makes a session of blanks count as none.
UserInfoDialog::UserInfoDialog(const QString &displayName, const QString &sessionCookie, int userId, QWidget *parent)
    : QDialog(parent)
    , m_displayName(displayName.trimmed())
    , m_sessionCookie(sessionCookie.trimmed())
    , m_userId(userId > 0 ? userId : 0)
    , m_network(new QNetworkAccessManager(this))
{
    buildUi();
}

// Reads an amount from differing JSON types: 12.9 gives 12, the text " 42 " gives 42, and the text
// "12.5" gives 0 because it is not a whole number. Null or a missing value gives 0.
qint64 UserInfoDialog::quotaNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return value.toVariant().toLongLong();
}

QString UserInfoDialog::formatTokens(qint64 units, bool unlimited)
{
    if (unlimited)
        return tr("Unlimited");
    return QString::number(units) + QLatin1Char(' ') + tr("tokens");
}

// Turns quota units into money as units / quota_per_unit * rate, with six decimals. Without a
// status record, 1250000 units give 1250000 / 500000 * 1, shown as ¥2.500000; a usd_exchange_rate
// of 7 makes that ¥17.500000.
QString UserInfoDialog::formatQuota(qint64 units, bool unlimited) const
{
    if (unlimited)
        return tr("Unlimited");
    const QJsonValue typeValue = m_statusRecord.value(QStringLiteral("quota_display_type"));
    // A missing type counts as CNY. A text that matches none of the cases below keeps the dollar
    // sign and a rate of 1.
    const QString type = (typeValue.isString() ? typeValue.toString() : QStringLiteral("CNY")).trimmed().toUpper();
    const double perUnit = positiveOr(m_statusRecord.value(QStringLiteral("quota_per_unit")), 500000.0);
    // Token display leaves out quota_per_unit and the rate and shows the units as they are.
    if (type == QLatin1String("TOKENS") || type == QLatin1String("TOKEN"))
        return formatTokens(units);
    QString symbol = QStringLiteral("\uFF04");
    double rate = 1.0;
    if (type == QLatin1String("CNY")) {
        symbol = QStringLiteral("\u00A5");
        rate = positiveOr(m_statusRecord.value(QStringLiteral("usd_exchange_rate")), 1.0);
    } else if (type == QLatin1String("CUSTOM")) {
        const QJsonValue custom = m_statusRecord.value(QStringLiteral("custom_currency_symbol"));
        symbol = custom.isString() ? custom.toString() : QStringLiteral("\u00A4");
        rate = positiveOr(m_statusRecord.value(QStringLiteral("custom_currency_exchange_rate")), 1.0);
    }
    return symbol + QString::number(double(units) / perUnit * rate, 'f', 6);
}

// Builds the widgets once, in their unloaded state. Later loads change only their texts, colours,
// rows and heights, through the pointers kept here.
void UserInfoDialog::buildUi()
{
    setWindowTitle(tr("Account balance"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    resize(620, 700);
    setMinimumSize(560, 560);
    setStyleSheet(QStringLiteral(
        "QDialog { background: #f7f9fc; }QLabel#sectionTitle {  color: #1a365d; font-size: 13px; font-weight: 700; "
        "padding-top: 2px;}QTableWidget {  background: #ffffff; border: 1px solid #e2e8f0; border-radius: 8px;  "
        "gridline-color: #edf2f7; font-size: 12px; color: #2d3748;}QHeaderView::section {  background: #edf2f7; color: "
        "#4a5568; font-weight: 600;  border: none; border-bottom: 1px solid #e2e8f0; padding: 6px 8px;}QTableWidget::item "
        "{ padding: 4px 8px; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    outer->setSpacing(4);
    m_title = new QLabel(m_displayName.isEmpty() ? tr("Account balance") : m_displayName, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("QLabel { color: #1a365d; font-size: 16px; font-weight: 700; }"));
    outer->addWidget(m_title);
    m_status = new QLabel(tr("Loading account…"), this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("QLabel { color: #718096; font-size: 12px; }"));
    outer->addWidget(m_status);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }QScrollBar:vertical { width: 10px; background: "
        "transparent; }QScrollBar::handle:vertical { background: #cbd5e0; border-radius: 4px; min-height: 24px; }"));
    auto *body = new QWidget(m_scroll);
    body->setObjectName(QStringLiteral("scrollBody"));
    body->setStyleSheet(QStringLiteral("#scrollBody { background: transparent; }"));
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(8, 2, 8, 8);
    content->setSpacing(4);

    auto *usageRow = new QHBoxLayout;
    usageRow->setContentsMargins(0, 0, 0, 0);
    usageRow->setSpacing(16);
    m_ring = new TokenUsagePieWidget(body);
    m_ring->setObjectName(QStringLiteral("usageRing"));
    m_ring->setFixedSize(148, 148);
    usageRow->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto *side = new QWidget(body);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(2);
    const auto sideLabel = [side, sideLayout](const QString &text, const char *name, const char *style) {
        auto *label = new QLabel(text, side);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QLatin1String(style));
        sideLayout->addWidget(label);
        return label;
    };
    m_remaining = sideLabel(tr("Remaining: —"), "remainingLabel", "QLabel { color: #002d5f; font-size: 15px; font-weight: 700; }");
    m_used = sideLabel(tr("Used: —"), "usedLabel", "QLabel { color: #2d3748; font-size: 13px; }");
    m_billing = sideLabel(tr("Billing: —"), "billingLabel", "QLabel { color: #4a5568; font-size: 12px; }");
    usageRow->addWidget(side, 1, Qt::AlignVCenter);
    content->addLayout(usageRow);

    const auto section = [body, content](const QString &text) {
        auto *label = new QLabel(text, body);
        label->setObjectName(QStringLiteral("sectionTitle"));
        content->addWidget(label);
    };
    section(tr("Overview"));
    m_overview = makeTable({tr("Item"), tr("Value")});
    m_overview->setObjectName(QStringLiteral("overviewTable"));
    content->addWidget(m_overview);
    section(tr("Subscriptions"));
    m_subscriptions = makeTable({tr("Plan"), tr("Status"), tr("Remaining"), tr("Expires"), tr("Next reset")});
    m_subscriptions->setObjectName(QStringLiteral("subscriptionsTable"));
    content->addWidget(m_subscriptions);
    section(tr("Plans on sale"));
    m_plans = makeTable({tr("Title"), tr("Price"), tr("Duration"), tr("Quota"), tr("Reset")});
    m_plans->setObjectName(QStringLiteral("plansTable"));
    content->addWidget(m_plans);
    // The stretch takes up spare height, so the fixed-height tables stay together at the top.
    content->addStretch();
    // The scroll area takes ownership of body; render reaches it again through m_scroll->widget().
    m_scroll->setWidget(body);
    outer->addWidget(m_scroll, 1);
}

// Makes a read-only table without scroll bars of its own: fitTableHeight sizes it to its rows, and
// the scroll area around it does the scrolling. The headers fix the number of columns, which the
// cell lists given to setRow have to match.
QTableWidget *UserInfoDialog::makeTable(const QStringList &headers)
{
    auto *table = new QTableWidget(0, headers.size(), this);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setStretchLastSection(false);
    table->verticalHeader()->hide();
    table->setShowGrid(true);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return table;
}

// Sizes the table to its content, counting a row as at least 28 pixels. A header of 30 and three
// rows of 24 give 30 + 6 + 3 * 28 = 120; without rows it is 30 + 34 = 64.
void UserInfoDialog::fitTableHeight(QTableWidget *table)
{
    table->resizeRowsToContents();
    int height = table->horizontalHeader()->height();
    if (table->rowCount() > 0) {
        height += 6;
        for (int row = 0; row < table->rowCount(); ++row)
            height += qMax(28, table->rowHeight(row));
    } else {
        height += 34;
    }
    table->setMinimumHeight(height);
    table->setMaximumHeight(QWIDGETSIZE_MAX);
    table->setFixedHeight(height);
}

// The row must exist already, so callers set the row count first. The table takes ownership of the
// new items and deletes the ones they replace.
void UserInfoDialog::setRow(QTableWidget *table, int row, const QStringList &cells)
{
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new QTableWidgetItem(cells.at(column));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, column, item);
    }
}

// The zero timer puts refresh off until control is back in the event loop, and it is dropped if
// the dialog is destroyed first. Showing the dialog again loads again.
void UserInfoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &UserInfoDialog::refresh);
}

void UserInfoDialog::refresh()
{
    // The checks come before data is cleared or a request is sent: a session, a user id and a base
    // address that may carry the cookie are all needed.
    if (m_sessionCookie.isEmpty()) {
        showError(tr("No login session. Please sign in again to view balance."));
        return;
    }
    // An unknown id is read from the cookie if it holds one, because the requests name the user in
    // a header. The signal reports the id found.
    if (m_userId <= 0) {
        const int id = sessionCookieUserId(m_sessionCookie);
        if (id > 0) {
            m_userId = id;
            emit userIdResolved(id);
        }
    }
    if (m_userId <= 0) {
        showError(tr("Missing user id. Please sign in again to view balance."));
        return;
    }
    if (!mayCarryCookie(QUrl(platformBaseUrl()))) {
        showError(tr("The account service is not reached over https; the session is not sent."));
        return;
    }
    // A new generation makes answers to an earlier refresh stale, so they can neither fill the
    // cleared members nor count down the new m_pending.
    ++m_generation;
    m_pending = 0;
    m_userFailed = false;
    m_errorText.clear();
    m_user = QJsonObject();
    m_subscription = QJsonObject();
    m_planList = QJsonArray();
    m_statusRecord = QJsonObject();
    m_status->setText(tr("Loading account…"));
    m_status->setStyleSheet(QStringLiteral("QLabel { color: #718096; font-size: 12px; }"));
    // Each call adds one to m_pending, so it stands at 4 before the first answer is handled.
    sendRequest(QStringLiteral("/api/user/self"), UserSelf);
    sendRequest(QStringLiteral("/api/subscription/self"), SubscriptionSelf);
    sendRequest(QStringLiteral("/api/subscription/plans"), Plans);
    sendRequest(QStringLiteral("/api/status"), Status);
}

// Sends one GET with the session cookie and the user id, both of which refresh has checked. The
// path, kind and generation travel with the finished handler, so the answer can be matched to its
// request.
void UserInfoDialog::sendRequest(const QString &path, Kind kind)
{
    ++m_pending;
    QNetworkRequest request(QUrl(platformBaseUrl() + path));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Cookie", "session=" + m_sessionCookie.toUtf8());
    request.setRawHeader("New-Api-User", QByteArray::number(m_userId));
    // The cookie header goes with every hop: no hop may leave the platform.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    AgentHttpLimits limits;
    limits.timeoutMs = 0;
    // The account's records are small; a larger answer is refused rather than held in memory.
    limits.maxReplyBytes = 4 * 1024 * 1024;
    limits.tooLargeText = tr("The account service's answer is too large.");
    auto *call = new AgentHttpExchange(m_network, request, "GET", QByteArray(), limits, this);
    // Copied now, because m_generation may have moved on by the time the answer arrives.
    const int generation = m_generation;
    connect(call, &AgentHttpExchange::finished, this,
            [this, call, path, kind, generation] { onReplyFinished(call, path, kind, generation); });
}

// Sorts one answer into the member for its kind. A failed wallet answer becomes the error of the
// whole load; a failed answer about subscriptions or plans leaves its member empty, and the load
// goes on without it.
void UserInfoDialog::onReplyFinished(AgentHttpExchange *call, const QString &path, Kind kind, int generation)
{
    // The deletion waits for the event loop, so the references to the result below stay valid
    // throughout this method.
    call->deleteLater();
    // A stale answer has to leave before the countdown at the end, because refresh has already
    // started that count anew.
    if (generation != m_generation)
        return;
    const AgentHttpResult &result = call->result();
    const int status = result.status;
    const QByteArray &body = result.body;
    qDebug().noquote() << "UserInfoDialog:" << path << "http=" << status << "netErr=" << result.networkError
                       << "body=" << QString::fromUtf8(body.left(240));
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const bool good = result.ok() && status >= 1 && status <= 399;
    const QJsonObject object = doc.object();
    if (kind == Status) {
        // The status record is taken without the success test. It sits under data or, if that is
        // empty, is the object itself when it holds quota_per_unit. Otherwise the record stays
        // empty and formatQuota uses its defaults.
        if (doc.isObject()) {
            m_statusRecord = object.value(QStringLiteral("data")).toObject();
            if (m_statusRecord.isEmpty() && object.contains(QStringLiteral("quota_per_unit")))
                m_statusRecord = object;
        }
    } else if (good && doc.isObject() && isSuccessEnvelope(object)) {
        const QJsonValue data = object.value(QStringLiteral("data"));
        if (kind == UserSelf) {
            m_user = data.toObject();
            const int id = m_user.value(QStringLiteral("id")).toInt();
            // The service's id wins over the one from the constructor or the cookie, and is
            // reported only when it differs.
            if (id > 0 && id != m_userId) {
                m_userId = id;
                emit userIdResolved(id);
            }
        } else if (kind == SubscriptionSelf) {
            // A bare array is wrapped under subscriptions, so finishLoad finds it where an object
            // answer would have it.
            if (data.isObject())
                m_subscription = data.toObject();
            else if (data.isArray())
                m_subscription = QJsonObject{{QStringLiteral("subscriptions"), data.toArray()}};
        } else if (data.isArray()) {
            m_planList = data.toArray();
        } else if (data.isObject()) {
            // The plans may sit under plans, items or list, tried in that order; an empty items
            // array gives list its turn. Failing all three, the object itself is taken as a single
            // plan.
            const QJsonObject d = data.toObject();
            const QJsonValue plans = d.value(QStringLiteral("plans"));
            const QJsonArray items = d.value(QStringLiteral("items")).toArray();
            const QJsonValue list = d.value(QStringLiteral("list"));
            if (plans.isArray())
                m_planList = plans.toArray();
            else if (!items.isEmpty())
                m_planList = items;
            else if (list.isArray())
                m_planList = list.toArray();
            else
                m_planList = QJsonArray{d};
        }
    } else if (kind == UserSelf) {
        m_userFailed = true;
        const QString message = object.value(QStringLiteral("message")).toString();
        // With 401 or 403, a message naming the user header points to a wrong id rather than an
        // ended session. For other failures the service's own message comes first, then the
        // transport error, then the bare HTTP status.
        if (status == 401 || status == 403)
            m_errorText = message.contains(QLatin1String("New-Api-User"), Qt::CaseInsensitive)
                ? tr("User id mismatch. Please sign in again.")
                : tr("Session expired. Please sign in again.");
        else if (!message.isEmpty())
            m_errorText = message;
        else if (!result.ok())
            m_errorText = result.errorText;
        else
            m_errorText = tr("Failed to load wallet (HTTP %1).").arg(status);
    }
    // Failed answers count too, so finishLoad runs once, after the fourth answer, in whatever
    // order they came.
    if (--m_pending < 1)
        finishLoad();
}

// Adds remain_display where the service sent none and keeps a text it did send. formatQuota reads
// m_statusRecord, so this must wait until the status answer is in. An empty subscription stays
// empty.
void UserInfoDialog::fillRemainDisplay(QJsonObject &subscription) const
{
    if (subscription.isEmpty() || !subscription.value(QStringLiteral("remain_display")).toString().trimmed().isEmpty())
        return;
    const QJsonValue unlimited = subscription.value(QStringLiteral("unlimited_quota"));
    subscription.insert(QStringLiteral("remain_display"),
                        formatQuota(quotaNumber(subscription.value(QStringLiteral("remain_quota"))),
                                    unlimited.isBool() && unlimited.toBool()));
}

// Brings the field names of a plan to the ones render reads. With price 5 and amount 9 but no
// price_amount, price_amount becomes 5, because the first source present wins. An empty plan comes
// back empty, which finishLoad relies on to skip it.
QJsonObject UserInfoDialog::normalizePlan(QJsonObject plan)
{
    if (plan.value(QStringLiteral("title")).toString().trimmed().isEmpty()
        && !plan.value(QStringLiteral("name")).toString().trimmed().isEmpty())
        plan.insert(QStringLiteral("title"), plan.value(QStringLiteral("name")).toString().trimmed());
    const auto copyFrom = [&plan](const char *target, std::initializer_list<const char *> sources) {
        // A target that is present is kept, even if its value is null or 0.
        if (plan.contains(QLatin1String(target)))
            return;
        for (const char *source : sources) {
            if (plan.contains(QLatin1String(source))) {
                plan.insert(QLatin1String(target), plan.value(QLatin1String(source)));
                return;
            }
        }
    };
    copyFrom("price_amount", {"price", "amount"});
    copyFrom("total_quota", {"quota"});
    copyFrom("duration_value", {"duration"});
    copyFrom("quota_reset_period", {"reset_period"});
    return plan;
}

// Gives a subscription the plan whose id equals its plan_id; the first match wins. It stays
// unchanged if it already carries a filled plan object, has no positive plan_id, or names a plan
// that is not on the list.
void UserInfoDialog::attachPlan(QJsonObject &subscription, const QJsonArray &plans)
{
    if (subscription.isEmpty() || !subscription.value(QStringLiteral("plan")).toObject().isEmpty())
        return;
    const int planId = subscription.value(QStringLiteral("plan_id")).toInt();
    if (planId <= 0)
        return;
    for (const QJsonValue &value : plans) {
        const QJsonObject plan = value.toObject();
        if (plan.value(QStringLiteral("id")).toInt() != planId)
            continue;
        subscription.insert(QStringLiteral("plan"), plan);
        // A title sent with the subscription is kept, and render shows it ahead of the plan's own
        // title.
        if (textOf(subscription.value(QStringLiteral("plan_title"))).isEmpty())
            subscription.insert(QStringLiteral("plan_title"), textOf(plan.value(QStringLiteral("title"))));
        return;
    }
}

void UserInfoDialog::finishLoad()
{
    // The wallet record is the one required answer; without it the other three are not shown
    // either.
    if (m_userFailed || m_user.isEmpty()) {
        showError(m_errorText.isEmpty() ? tr("No account info. Please sign in again.") : m_errorText);
        return;
    }
    const qint64 remain = quotaNumber(m_user.value(QStringLiteral("quota")));
    const qint64 used = quotaNumber(m_user.value(QStringLiteral("used_quota")));
    // JSON numbers are doubles, exact for whole numbers up to 2^53. render turns them back with
    // quotaNumber.
    const QJsonObject wallet{{QStringLiteral("remain_quota"), double(remain)},
                             {QStringLiteral("used_quota"), double(used)},
                             {QStringLiteral("remain_display"), formatQuota(remain, false)},
                             {QStringLiteral("used_display"), formatQuota(used, false)}};
    QString billing = m_subscription.value(QStringLiteral("billing_preference")).toString();
    // A missing preference counts as subscription_first, which is also how render words a value it
    // does not know.
    if (billing.isEmpty())
        billing = QStringLiteral("subscription_first");

    // Brings three shapes together: a list, one object under subscription, or the fields directly
    // in the answer, recognised by active, plan_id or remain_quota. A lone subscription then
    // becomes the list's one entry, and a list lends its first entry to single.
    QJsonArray list = m_subscription.value(QStringLiteral("subscriptions")).toArray();
    QJsonObject single = m_subscription.value(QStringLiteral("subscription")).toObject();
    if (list.isEmpty() && single.isEmpty()
        && (m_subscription.contains(QStringLiteral("active")) || m_subscription.contains(QStringLiteral("plan_id"))
            || m_subscription.contains(QStringLiteral("remain_quota"))))
        single = m_subscription;
    if (list.isEmpty() && !single.isEmpty())
        list = QJsonArray{single};
    if (single.isEmpty() && !list.isEmpty())
        single = list.first().toObject();

    // The plans come before the subscriptions, because attachPlan copies them with their names
    // already normalized and total_display filled in.
    QJsonArray plans;
    for (const QJsonValue &value : qAsConst(m_planList)) {
        QJsonObject plan = normalizePlan(value.toObject());
        // A list element that is not an object turns into an empty plan and is left out here.
        if (plan.isEmpty())
            continue;
        if (plan.value(QStringLiteral("total_display")).toString().trimmed().isEmpty()) {
            const QJsonValue unlimited = plan.value(QStringLiteral("unlimited_quota"));
            plan.insert(QStringLiteral("total_display"),
                        formatQuota(quotaNumber(plan.value(QStringLiteral("total_quota"))), unlimited.isBool() && unlimited.toBool()));
        }
        plans.append(plan);
    }
    QJsonArray subscriptions;
    for (const QJsonValue &value : qAsConst(list)) {
        QJsonObject subscription = value.toObject();
        fillRemainDisplay(subscription);
        attachPlan(subscription, plans);
        subscriptions.append(subscription);
    }
    fillRemainDisplay(single);
    attachPlan(single, plans);
    render({{QStringLiteral("billing_preference"), billing},
            {QStringLiteral("wallet"), wallet},
            {QStringLiteral("subscription"), single},
            {QStringLiteral("subscriptions"), subscriptions},
            {QStringLiteral("plans"), plans}});
}

// Writes the prepared view into the widgets. Apart from the currency settings that formatQuota
// reads, it takes nothing from the stored answers.
void UserInfoDialog::render(const QJsonObject &view)
{
    const QJsonObject wallet = view.value(QStringLiteral("wallet")).toObject();
    const qint64 remain = quotaNumber(wallet.value(QStringLiteral("remain_quota")));
    const qint64 used = quotaNumber(wallet.value(QStringLiteral("used_quota")));
    m_status->setText(tr("Wallet usage"));
    m_status->setStyleSheet(QStringLiteral("QLabel { color: #718096; font-size: 12px; }"));
    // Negative amounts count as zero in the ring, while the texts show them as they are: remaining
    // -50 and used 200 draw a full ring with 100%.
    m_ring->used = qMax<qint64>(used, 0);
    m_ring->remaining = qMax<qint64>(remain, 0);
    m_ring->update();
    const QString preference = view.value(QStringLiteral("billing_preference")).toString();
    QString billing = tr("Subscription first, then wallet");
    if (preference == QLatin1String("wallet_first"))
        billing = tr("Wallet first, then subscription");
    else if (preference == QLatin1String("subscription_only"))
        billing = tr("Subscription only");
    else if (preference == QLatin1String("wallet_only"))
        billing = tr("Wallet only");
    // These labels give the raw units; the overview table gives the same amounts through
    // formatQuota.
    m_remaining->setText(tr("Remaining: %1").arg(formatTokens(remain)));
    m_used->setText(tr("Used: %1").arg(formatTokens(used)));
    m_billing->setText(tr("Billing: %1").arg(billing));

    m_overview->setRowCount(3);
    setRow(m_overview, 0, {tr("Wallet remaining"), formatQuota(remain, false)});
    setRow(m_overview, 1, {tr("Wallet used"), formatQuota(used, false)});
    setRow(m_overview, 2, {tr("Billing preference"), billing});

    const QJsonArray subscriptions = view.value(QStringLiteral("subscriptions")).toArray();
    // At least one row is kept, to hold the placeholder when the list is empty.
    m_subscriptions->setRowCount(qMax(1, subscriptions.size()));
    if (subscriptions.isEmpty())
        setRow(m_subscriptions, 0, {tr("(None)"), tr("No active subscription"), dash, dash, dash});
    for (int row = 0; row < subscriptions.size(); ++row) {
        const QJsonObject s = subscriptions.at(row).toObject();
        QString plan = s.value(QStringLiteral("plan_title")).toString().trimmed();
        // The name falls back from plan_title to the attached plan's title and then to a general
        // word.
        if (plan.isEmpty()) {
            const QJsonValue title = s.value(QStringLiteral("plan")).toObject().value(QStringLiteral("title"));
            plan = title.isString() ? title.toString() : tr("Subscription");
        }
        QString remaining = s.value(QStringLiteral("remain_display")).toString().trimmed();
        if (remaining.isEmpty()) {
            const QJsonValue unlimited = s.value(QStringLiteral("unlimited_quota"));
            remaining = formatQuota(quotaNumber(s.value(QStringLiteral("remain_quota"))), unlimited.isBool() && unlimited.toBool());
        }
        const QJsonValue active = s.value(QStringLiteral("active"));
        // Only the JSON value true counts as active; a 1 or a text shows Inactive. A missing time
        // becomes 0 in quotaNumber and so a dash.
        setRow(m_subscriptions, row,
               {plan, active.isBool() && active.toBool() ? tr("Active") : tr("Inactive"), remaining,
                dateText(quotaNumber(s.value(QStringLiteral("end_time")))),
                dateText(quotaNumber(s.value(QStringLiteral("next_reset_time"))))});
    }

    const QJsonArray plans = view.value(QStringLiteral("plans")).toArray();
    m_plans->setRowCount(qMax(1, plans.size()));
    if (plans.isEmpty())
        setRow(m_plans, 0, {tr("(None)"), dash, dash, dash, dash});
    for (int row = 0; row < plans.size(); ++row) {
        const QJsonObject p = plans.at(row).toObject();
        const QJsonValue title = p.value(QStringLiteral("title"));
        const QJsonValue currency = p.value(QStringLiteral("currency"));
        // A price_amount of 9.9 without a currency shows as 9.90 CNY.
        const QString price = QStringLiteral("%1 %2").arg(QString::number(p.value(QStringLiteral("price_amount")).toDouble(0.0), 'f', 2),
                                                          currency.isString() ? currency.toString() : QStringLiteral("CNY"));
        const int durationValue = p.value(QStringLiteral("duration_value")).toInt();
        const QString unit = p.value(QStringLiteral("duration_unit")).toString();
        // A unit outside the cases below is shown as the service sent it.
        QString unitText = unit;
        if (unit == QLatin1String("year"))
            unitText = tr("year(s)");
        else if (unit == QLatin1String("month"))
            unitText = tr("month(s)");
        else if (unit == QLatin1String("day"))
            unitText = tr("day(s)");
        else if (unit == QLatin1String("hour"))
            unitText = tr("hour(s)");
        else if (unit == QLatin1String("custom"))
            unitText = tr("custom");
        else if (unit.isEmpty())
            unitText = dash;
        // The value 1 with month gives "1 month(s)", and 3 without a unit gives 3 followed by the
        // dash. The dash stands alone when there is neither a positive value nor a unit.
        const QString duration = durationValue > 0 || !unit.isEmpty() ? QStringLiteral("%1 %2").arg(durationValue).arg(unitText) : dash;
        QString quota = p.value(QStringLiteral("total_display")).toString().trimmed();
        if (quota.isEmpty()) {
            const QJsonValue unlimited = p.value(QStringLiteral("unlimited_quota"));
            quota = formatQuota(quotaNumber(p.value(QStringLiteral("total_quota"))), unlimited.isBool() && unlimited.toBool());
        }
        const QString period = p.value(QStringLiteral("quota_reset_period")).toString();
        // A period that matches none of the cases below also appears as sent.
        QString reset = period.isEmpty() ? dash : period;
        if (period == QLatin1String("never"))
            reset = tr("Never");
        else if (period == QLatin1String("daily"))
            reset = tr("Daily");
        else if (period == QLatin1String("weekly"))
            reset = tr("Weekly");
        else if (period == QLatin1String("monthly"))
            reset = tr("Monthly");
        else if (period == QLatin1String("custom"))
            reset = tr("Custom");
        setRow(m_plans, row, {title.isString() ? title.toString() : tr("Untitled plan"), price, duration, quota, reset});
    }
    // Row heights depend on the cell texts, so the fitting comes after all rows are set, and the
    // body then adjusts to the new heights.
    for (QTableWidget *table : {m_overview, m_subscriptions, m_plans})
        fitTableHeight(table);
    if (QWidget *body = m_scroll->widget())
        body->adjustSize();
}

// Ends a failed load or a refused refresh. The figures and rows are cleared so that no balance
// from an earlier load stays beside the message; the red lasts until a new load starts and sets
// the label back to grey.
void UserInfoDialog::showError(const QString &message)
{
    m_status->setText(message);
    m_status->setStyleSheet(QStringLiteral("QLabel { color: #c53030; font-size: 12px; }"));
    m_ring->used = 0;
    m_ring->remaining = 0;
    m_ring->update();
    m_remaining->setText(tr("Remaining: —"));
    m_used->setText(tr("Used: —"));
    m_billing->setText(tr("Billing: —"));
    for (QTableWidget *table : {m_overview, m_subscriptions, m_plans})
        table->setRowCount(0);
}
