/*
 * Drives the account dialog against a scripted local server and checks what it asks and what it
 * shows. The fixture points the process-wide service settings at the server and gives default
 * answers for three of the four paths; a test adds the user's answer and replaces the defaults it
 * cares about. showAndWait() then shows the dialog and returns its status text, after which labels
 * and tables are read by object name. The ring tests go further and judge the pixels of the drawn
 * widget.
 */
#include <agent/account/UserInfoDialog.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace {

// Wraps the data in the service's success envelope. The body travels as text inside the script, so
// the JSON is serialized here.
QJsonObject ok(const QJsonValue &data)
{
    return {{"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact))}};
}

// Sends the body without an envelope, so that a test can choose the HTTP status and the success or
// code fields itself.
QJsonObject reply(int status, const QJsonObject &body)
{
    return {{"status", status}, {"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
}

// The quota is what remains and used_quota what is spent, so the total is their sum: 199 and 1
// make 1 used of 200.
QJsonObject user(qint64 quota, qint64 used, int id = 42)
{
    return ok(QJsonObject{{"id", id}, {"quota", double(quota)}, {"used_quota", double(used)}});
}

// A cell without an item gives an empty string, so the list has one entry per row and comparisons
// also catch missing cells.
QStringList column(const QTableWidget *table, int col)
{
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row)
        out.append(table->item(row, col) ? table->item(row, col)->text() : QString());
    return out;
}

QStringList row(const QTableWidget *table, int r)
{
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
        out.append(table->item(r, c) ? table->item(r, c)->text() : QString());
    return out;
}

// The account service of these tests: the scripted server as the platform.
class Account : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        // Taken before the replacement below, so that TearDown() can give later tests in this
        // process the settings they had.
        saved = AiServiceSettings::current();
        AiServiceSettings service;
        service.platformBaseUrl = server.url("");
        AiServiceSettings::setCurrent(service);
        // Neutral defaults: no subscription, no plans and no display settings. A later route() for
        // the same path replaces the answer, and /api/user/self is left for each test to set.
        ASSERT_TRUE(server.route("/api/subscription/self", ok(QJsonObject())));
        ASSERT_TRUE(server.route("/api/subscription/plans", ok(QJsonArray())));
        ASSERT_TRUE(server.route("/api/status", {{"status", 404}, {"body", "{}"}}));
    }
    void TearDown() override { AiServiceSettings::setCurrent(saved); }

    // Shows the dialog and waits until a load ended (in rendering or an error).
    QString showAndWait(UserInfoDialog &dialog, int requests = 4)
    {
        // Counted before the dialog is shown, because several dialogs in one test share the server
        // and its list keeps the earlier requests.
        const int before = server.requests().size();
        dialog.show();
        EXPECT_TRUE(server.waitForRequests(before + requests, 5000));
        QLabel *status = dialog.findChild<QLabel *>("statusLabel");
        // A request that has arrived is not yet an answer on screen, so the label is polled for up
        // to 200 x 20 ms = 4 s.
        for (int i = 0; i < 200 && status->text() == "Loading account…"; ++i)
            QTest::qWait(20);
        // Lets events still queued change the label before it is read.
        QTest::qWait(50);
        return status->text();
    }
    QTableWidget *table(UserInfoDialog &dialog, const char *name) { return dialog.findChild<QTableWidget *>(name); }
    // Only for a load that succeeded: after a refusal the table has no rows and item() would
    // return null.
    QString walletRemaining(UserInfoDialog &dialog) { return table(dialog, "overviewTable")->item(0, 1)->text(); }

    ScriptedHttpServer server;
    AiServiceSettings saved;
};

} // namespace

TEST_F(Account, TheFourQuestionsCarryTheSessionAndTheUser)
{
    ASSERT_TRUE(server.route("/api/user/self", user(1234567, 0)));
    // The spaces around the cookie value are deliberate; the header checked below must carry it
    // trimmed.
    UserInfoDialog dialog("Alice", " cookie-value ", 42);
    EXPECT_EQ(showAndWait(dialog), "Wallet usage");
    QStringList paths;
    for (const QJsonObject &request : server.requests()) {
        paths.append(request.value("path").toString());
        EXPECT_EQ(request.value("method").toString(), "GET");
        const QJsonObject headers = request.value("headers").toObject();
        EXPECT_EQ(headers.value("accept").toString(), "application/json");
        EXPECT_EQ(headers.value("cookie").toString(), "session=cookie-value");
        EXPECT_EQ(headers.value("new-api-user").toString(), "42");
    }
    // The requests may arrive in any order, so the paths are sorted before they are compared.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"/api/status", "/api/subscription/plans", "/api/subscription/self", "/api/user/self"}));
    // Without the display settings amounts are yuan at 500000 units each.
    EXPECT_EQ(walletRemaining(dialog), QStringLiteral("\u00A5") + "2.469134");
    EXPECT_EQ(dialog.findChild<QLabel *>("remainingLabel")->text(), "Remaining: 1234567 tokens");
    EXPECT_EQ(dialog.findChild<QLabel *>("billingLabel")->text(), "Billing: Subscription first, then wallet");
    // An empty answer still gives one placeholder row rather than an empty table.
    EXPECT_EQ(row(table(dialog, "subscriptionsTable"), 0),
              (QStringList{"(None)", "No active subscription", "—", "—", "—"}));
    EXPECT_EQ(row(table(dialog, "plansTable"), 0), (QStringList{"(None)", "—", "—", "—", "—"}));
    const QString folder = qEnvironmentVariable("QUORVANTIS_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        dialog.grab().save(QDir(folder).filePath("account-dialog.png"));
}

TEST_F(Account, RefusalsTellTheUserWhatToDo)
{
    struct Case {
        const char *name;
        QJsonObject reply;
        QString text;
    };
    // The messages sent with 401 and 403 give way to the dialog's own wording, while "maintenance"
    // is shown as it came. Without a message the HTTP status is named. A numeric code does not
    // count as success, even with status 200 and a user record, and a success without user data is
    // an error too.
    const Case cases[] = {
        {"user id mismatch", reply(401, {{"success", false}, {"message", "invalid new-api-user header"}}),
         "User id mismatch. Please sign in again."},
        {"session expired", reply(403, {{"success", false}, {"message", "forbidden"}}), "Session expired. Please sign in again."},
        {"no success, no message", reply(200, {{"success", false}}), "Failed to load wallet (HTTP 200)."},
        {"numeric code 0", reply(200, {{"code", 0}, {"data", QJsonObject{{"id", 42}}}}), "Failed to load wallet (HTTP 200)."},
        {"numeric code 200", reply(200, {{"code", 200}, {"data", QJsonObject{{"id", 42}}}}), "Failed to load wallet (HTTP 200)."},
        {"the service's message", reply(500, {{"message", "maintenance"}}), "maintenance"},
        {"no user data", ok(QJsonObject()), "No account info. Please sign in again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.route("/api/user/self", c.reply));
        UserInfoDialog dialog("", "cookie", 42);
        EXPECT_EQ(showAndWait(dialog), c.text);
        // A failed load must leave no amounts behind, neither in the table nor in the label.
        EXPECT_EQ(table(dialog, "overviewTable")->rowCount(), 0);
        EXPECT_EQ(dialog.findChild<QLabel *>("remainingLabel")->text(), "Remaining: —");
    }
    // A success by the boolean code counts.
    ASSERT_TRUE(server.route("/api/user/self", reply(200, {{"code", true}, {"data", QJsonObject{{"id", 42}, {"quota", 10}}}})));
    UserInfoDialog dialog("", "cookie", 42);
    EXPECT_EQ(showAndWait(dialog), "Wallet usage");
}

TEST_F(Account, WithoutSessionOrUserIdNothingIsAsked)
{
    // Zero expected requests, so showAndWait() goes straight on to the status text.
    UserInfoDialog noSession("", "", 42);
    EXPECT_EQ(showAndWait(noSession, 0), "No login session. Please sign in again to view balance.");
    // The id 0 stands for an unknown user. The dialog can also take the id from the cookie, but
    // this text holds none.
    UserInfoDialog noUser("", "not-a-cookie", 0);
    EXPECT_EQ(showAndWait(noUser, 0), "Missing user id. Please sign in again to view balance.");
    // A platform that is neither https nor on this machine gets no session.
    AiServiceSettings service;
    service.platformBaseUrl = "http://platform.test";
    AiServiceSettings::setCurrent(service);
    UserInfoDialog plain("", "cookie", 42);
    EXPECT_TRUE(showAndWait(plain, 0).contains("https"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(Account, NoRedirectTakesTheSessionElsewhere)
{
    // The target is the same server under the name "localhost", so a redirect that was followed
    // would appear in its request list.
    ASSERT_TRUE(server.route("/api/user/self",
                             {{"status", 302}, {"headers", QJsonObject{{"Location", QStringLiteral("http://localhost:%1/elsewhere").arg(server.port())}}},
                              {"body", ""}}));
    UserInfoDialog dialog("", "cookie", 42);
    EXPECT_NE(showAndWait(dialog), "Wallet usage");
    // Time for a followed redirect to arrive before the list is searched.
    QTest::qWait(100);
    for (const QJsonObject &request : server.requests())
        EXPECT_NE(request.value("path").toString(), "/elsewhere");
}

TEST_F(Account, AmountsFollowTheDisplaySettings)
{
    ASSERT_TRUE(server.route("/api/user/self", user(1234567, 0)));
    struct Case {
        QJsonObject status;
        QString text;
    };
    // The base amount is 1234567 / 500000 = 2.469134. CNY multiplies it by the rate, 2.469134 x 7
    // = 17.283938, and a custom currency does the same, x 2 = 4.938268. A unit of 0 and a rate of
    // -3 are ignored in favour of 500000 and 1. A custom currency without a symbol gets the
    // generic sign U+00A4, and the dollar sign expected here is the full-width U+FF04, not the
    // ASCII one.
    const Case cases[] = {
        {{{"quota_display_type", "USD"}}, QStringLiteral("\uFF04") + "2.469134"},
        {{{"quota_display_type", "CNY"}, {"usd_exchange_rate", 7}}, QStringLiteral("\u00A5") + "17.283938"},
        {{{"quota_display_type", "tokens"}}, "1234567 tokens"},
        {{{"quota_display_type", "CNY"}, {"quota_per_unit", 0}, {"usd_exchange_rate", -3}}, QStringLiteral("\u00A5") + "2.469134"},
        {{{"quota_display_type", "CUSTOM"}, {"custom_currency_symbol", "€"}, {"custom_currency_exchange_rate", 2}},
         QStringLiteral("€4.938268")},
        {{{"quota_display_type", "custom"}}, QStringLiteral("\u00A4") + "2.469134"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(server.route("/api/status", ok(c.status)));
        UserInfoDialog dialog("", "cookie", 42);
        ASSERT_EQ(showAndWait(dialog), "Wallet usage");
        EXPECT_EQ(walletRemaining(dialog), c.text) << QJsonDocument(c.status).toJson().toStdString();
    }
    // A status record at the top level counts too.
    ASSERT_TRUE(server.route("/api/status", reply(200, {{"quota_per_unit", 1000000}, {"quota_display_type", "USD"}})));
    // Now 1234567 / 1000000 = 1.234567, which shows that the record's own unit was used.
    UserInfoDialog top("", "cookie", 42);
    ASSERT_EQ(showAndWait(top), "Wallet usage");
    EXPECT_EQ(walletRemaining(top), QStringLiteral("\uFF04") + "1.234567");
    // A negative count is printed as it is, and the second argument overrides the number
    // altogether.
    EXPECT_EQ(UserInfoDialog::formatTokens(-5), "-5 tokens");
    EXPECT_EQ(UserInfoDialog::formatTokens(5, true), "Unlimited");
}

TEST_F(Account, SubscriptionsAndPlansInTheirSeveralForms)
{
    ASSERT_TRUE(server.route("/api/user/self", user(500000, 0)));
    // A single subscription as a bare object, not a list, with its end time as a string. It has no
    // name, so the title has to come from the plan with the same id.
    ASSERT_TRUE(server.route("/api/subscription/self", ok(QJsonObject{{"plan_id", 3}, {"active", true}, {"end_time", "0"}})));
    struct Case {
        QJsonValue data;
        QStringList titles;
    };
    const QJsonObject three{{"id", 3}, {"name", " Pro "}, {"price", 9.9}, {"duration", 1}, {"duration_unit", "month"},
                            {"quota", 1000000}, {"reset_period", "monthly"}};
    // The same kind of record under other field names: title for name, amount for price, and a
    // ready-made text instead of a quota.
    const QJsonObject four{{"id", 4}, {"title", "Max"}, {"amount", 20}, {"currency", "USD"}, {"total_display", " lots "}};
    // A filled "items" wins over "list", but an empty one does not hide it. A lone plan object
    // counts as a list of one, and a bare array is taken as it is.
    const Case cases[] = {
        {QJsonObject{{"plans", QJsonArray{three, four}}}, {"Pro", "Max"}},
        {QJsonObject{{"items", QJsonArray{four}}, {"list", QJsonArray{three}}}, {"Max"}},
        {QJsonObject{{"items", QJsonArray()}, {"list", QJsonArray{three}}}, {"Pro"}},
        {four, {"Max"}},
        {QJsonArray{three}, {"Pro"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(server.route("/api/subscription/plans", ok(c.data)));
        UserInfoDialog dialog("", "cookie", 42);
        ASSERT_EQ(showAndWait(dialog), "Wallet usage");
        // A QJsonDocument holds only an object or an array, so the value is wrapped in an array
        // for the failure message.
        EXPECT_EQ(column(table(dialog, "plansTable"), 0), c.titles) << QJsonDocument(QJsonArray{c.data}).toJson().toStdString();
    }
    UserInfoDialog dialog("", "cookie", 42);
    // Set after the dialog is constructed but before it is shown, which is early enough because
    // loading starts with the show.
    ASSERT_TRUE(server.route("/api/subscription/plans", ok(QJsonArray{three, four})));
    ASSERT_EQ(showAndWait(dialog), "Wallet usage");
    QTableWidget *subscriptions = table(dialog, "subscriptionsTable");
    ASSERT_EQ(subscriptions->rowCount(), 1);
    // The missing quota reads as zero, and the end time "0" gives a dash instead of a date.
    EXPECT_EQ(row(subscriptions, 0), (QStringList{"Pro", "Active", QStringLiteral("\u00A5") + "0.000000", "—", "—"}));
    // A price without a currency is shown in CNY, and the quota is converted like the wallet:
    // 1000000 / 500000 = 2.
    EXPECT_EQ(row(table(dialog, "plansTable"), 0),
              (QStringList{"Pro", "9.90 CNY", "1 month(s)", QStringLiteral("\u00A5") + "2.000000", "Monthly"}));
    EXPECT_EQ(row(table(dialog, "plansTable"), 1), (QStringList{"Max", "20.00 USD", "—", "lots", "—"}));
}

TEST_F(Account, TwoQuickShowsRenderOnlyTheSecondLoad)
{
    // The first load's answer is held back for 600 ms and the second comes at once, so the stale
    // 111 arrives last. The dialog must drop it, or it would overwrite the 2000000.
    ASSERT_TRUE(server.route("/api/user/self", {{"sequence", QJsonArray{QJsonObject{{"delay_ms", 600}, {"body", user(111, 0).value("body")}},
                                                                         user(2000000, 0)}}}));
    UserInfoDialog dialog("", "cookie", 42);
    dialog.show();
    dialog.hide();
    dialog.show();
    // Two loads of four requests each.
    ASSERT_TRUE(server.waitForRequests(8, 5000));
    // Outlasts the 600 ms delay, so the late answer has come in before the labels are checked.
    QTest::qWait(900);
    EXPECT_EQ(dialog.findChild<QLabel *>("statusLabel")->text(), "Wallet usage");
    EXPECT_EQ(dialog.findChild<QLabel *>("remainingLabel")->text(), "Remaining: 2000000 tokens");
}

TEST_F(Account, TheUserIdOfTheCookieIsResolved)
{
    // The explicit length keeps the zero byte inside the record; without it the array would end
    // there.
    const QByteArray record = QByteArray("\x02" "id" "\x03" "int" "\x04\x02\x00\x54", 11);
    // Two layers of encoding: the record in URL-safe base64 is the middle of three parts joined by
    // "|", and the whole is base64 again. The dialog has to undo both to find the id.
    QByteArray field = record.toBase64();
    field.replace('+', '-').replace('/', '_');
    const QString cookie = QString::fromLatin1(QByteArray("1|" + field + "|sig").toBase64());
    ASSERT_TRUE(server.route("/api/user/self", user(1, 0, 43)));
    UserInfoDialog dialog("", cookie, 0);
    QSignalSpy resolved(&dialog, &UserInfoDialog::userIdResolved);
    ASSERT_EQ(showAndWait(dialog), "Wallet usage");
    // The id is announced twice: 42 as read from the cookie, then 43 from the service's answer,
    // which has the last word.
    ASSERT_EQ(resolved.count(), 2);
    EXPECT_EQ(resolved.at(0).at(0).toInt(), 42);
    EXPECT_EQ(resolved.at(1).at(0).toInt(), 43);
    EXPECT_EQ(dialog.userId(), 43);
}

namespace {

// Pixels of the ring's band that carry the arc's blue, not the track's grey.
struct RingLook
{
    int arcPixels = 0;
    bool arcAt(double degrees) const;
    bool centreText = false;
    QImage image;
};

// Grey has equal channels, so its difference is 0; the margin of 60 also leaves out faintly tinted
// edge pixels.
bool isArc(QRgb pixel)
{
    return qBlue(pixel) > qRed(pixel) + 60;
}

// Degrees run clockwise from the top, and y grows downwards, hence the minus. At 90 degrees the
// sample is (74 + 58, 74) = (132, 74), in the middle of the band on the right.
bool RingLook::arcAt(double degrees) const
{
    const double a = degrees * M_PI / 180.0;
    const QPoint p(int(std::lround(74 + 58 * std::sin(a))), int(std::lround(74 - 58 * std::cos(a))));
    return isArc(image.pixel(p));
}

RingLook look(QWidget *ring)
{
    RingLook l;
    // On a high-density screen the grab has more pixels than the widget's size; scaling back to
    // 148 keeps the coordinates below valid.
    l.image = ring->grab().toImage().scaled(148, 148);
    for (int y = 0; y < 148; ++y) {
        for (int x = 0; x < 148; ++x) {
            const double d = std::hypot(x - 74.0, y - 74.0);
            const QRgb pixel = l.image.pixel(x, y);
            // The band reaches 10 pixels to either side of the radius 58, and dark pixels within
            // 30 of the centre count as text.
            if (d >= 48 && d <= 68 && isArc(pixel))
                ++l.arcPixels;
            if (d < 30 && qRed(pixel) < 80 && qGreen(pixel) < 100)
                l.centreText = true;
        }
    }
    return l;
}

} // namespace

TEST_F(Account, TheUsageRingShowsTheUsedShare)
{
    // Each share gets its own dialog. The returned look holds its own image, so it stays usable
    // after the dialog is gone.
    const auto ringFor = [this](qint64 remaining, qint64 used) {
        EXPECT_TRUE(server.route("/api/user/self", user(remaining, used)));
        UserInfoDialog dialog("", "cookie", 42);
        EXPECT_EQ(showAndWait(dialog), "Wallet usage");
        QWidget *ring = dialog.findChild<QWidget *>("usageRing");
        EXPECT_EQ(ring->size(), QSize(148, 148));
        return look(ring);
    };
    // With nothing left and nothing used there is no share to draw, unlike 0 used of 100, which
    // still gets a small mark at the top.
    const RingLook none = ringFor(0, 0);
    const RingLook unused = ringFor(100, 0);
    const RingLook full = ringFor(0, 100);
    const RingLook tiny = ringFor(199, 1);
    const RingLook half = ringFor(50, 50);
    EXPECT_EQ(none.arcPixels, 0);
    EXPECT_TRUE(none.centreText);
    EXPECT_GT(unused.arcPixels, 0);
    EXPECT_TRUE(unused.arcAt(0));
    EXPECT_FALSE(unused.arcAt(30));
    EXPECT_TRUE(full.arcAt(90) && full.arcAt(180) && full.arcAt(270));
    EXPECT_TRUE(tiny.arcAt(0));
    EXPECT_FALSE(tiny.arcAt(30));
    // One degree more of arc: about 58 px of radius x 15 px of pen x pi / 180.
    EXPECT_GE(tiny.arcPixels - unused.arcPixels, 8);
    // The estimate comes to about 15.2 pixels; 8 and 30 are roughly half and twice that, which
    // leaves room for smoothed edges.
    EXPECT_LE(tiny.arcPixels - unused.arcPixels, 30);
    // Half the ring ends at 180 degrees, so the samples stay clear of that edge.
    EXPECT_TRUE(half.arcAt(90) && half.arcAt(170));
    EXPECT_FALSE(half.arcAt(250));
    for (const RingLook *l : {&unused, &full, &tiny})
        EXPECT_TRUE(l->centreText);
    // "0%", "1%" and "—" are three different centre texts.
    const auto centre = [](const RingLook &l) { return l.image.copy(44, 54, 60, 40); };
    // The crop is 60 x 40 pixels around (74, 74). Its corners lie about 36 from the centre, inside
    // the band, so a difference comes from the text and not from the arc.
    EXPECT_NE(centre(none), centre(unused));
    EXPECT_NE(centre(unused), centre(tiny));
    const QString folder = qEnvironmentVariable("QUORVANTIS_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        tiny.image.save(QDir(folder).filePath("usage-ring-1-of-200.png"));
}

// A well-formed answer past 4 MB is refused rather than held in memory and shown.
TEST_F(Account, AnOversizedAnswerIsRefused)
{
    // 5 x 1024 x 1024 = 5242880 characters exceed the limit on their own. The rest of the answer
    // is valid, so only its size can cause the refusal.
    const QString pad(5 * 1024 * 1024, QLatin1Char('x'));
    ASSERT_TRUE(server.route("/api/user/self", ok(QJsonObject{{"id", 42}, {"quota", 1000}, {"pad", pad}})));
    UserInfoDialog dialog("Alice", "cookie", 42);
    EXPECT_EQ(showAndWait(dialog), "The account service's answer is too large.");
}
