/*
 * Runs expression sources through the evaluator and compares value and error code with a table,
 * then does the same for the identifiers an expression names and for bindings evaluated by a live
 * engine. The evaluator tests share one stub resolver, so they need no tag bus. The engine test
 * performs its tag writes and evaluations on the engine's thread and also checks the quality and
 * the logged warnings.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/BindingExpression.h>
#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>

#include <gtest/gtest.h>

using Hmi::evaluateExpression;

namespace {

// An unknown id yields an invalid QVariant. "pump" is deliberately no number, so `-name` exercises
// the conversion of text to 0.
QVariant resolve(const QString &id)
{
    if (id == QLatin1String("x"))
        return 5;
    if (id == QLatin1String("name"))
        return QStringLiteral("pump");
    return QVariant();
}

} // namespace

TEST(BindingExpression, ValuesAndErrorCodes)
{
    struct Case
    {
        const char *expr;
        QVariant value;
        const char *error;
    };
    // A ternary evaluates only the branch taken, but `x > 0 || 1 / 0` gives true together with
    // div0, so the right side of || runs even when the left decides. A divisor of 1e-16 counts as
    // zero, and equality tolerates rounding (0.1 + 0.2 == 0.3). Math.pow alone reports token, yet
    // div0 is the error kept whether it comes before or after the call. Halves round away from
    // zero: -2.5 gives -3.
    const Case cases[] = {
        {"   ", QVariant(), "empty"},
        {"// only a comment", 0.0, "eof"},
        {"1 2", 0.0, "trailing"},
        {"(1", 0.0, "token"},
        {"a.b", 0.0, "token"},
        {"7 / 0", 0.0, "div0"},
        {"7 % 0.0000000000000001", 0.0, "div0"},
        {"7 % 2", 1.0, ""},
        {"-7 % 2", -1.0, ""},
        {"'3' + 4", 7.0, ""},
        {"'abc' * 2", 0.0, ""},
        {"1 == '1'", true, ""},
        {"true == 1", true, ""},
        {"0.1 + 0.2 == 0.3", true, ""},
        {"1 != 2 && 3 >= 3", true, ""},
        {"x > 3 ? 'on' : 'off'", QStringLiteral("on"), ""},
        {"x > 3 ? 'on' : 1 / 0", QStringLiteral("on"), ""},
        {"x > 0 || 1 / 0", true, "div0"},
        {"1 / 0 + Math.pow(2, 3)", 0.0, "div0"},
        {"Math.pow(2, 3) + 1 / 0", 0.0, "div0"},
        {"!x", false, ""},
        {"-name", -0.0, ""},
        {"+name", QStringLiteral("pump"), ""},
        {"x++", 0.0, "token"},
        {"Math.round(-2.5)", -3.0, ""},
        {"Math.round(2.5)", 3.0, ""},
        {"Math.abs(-4, 9)", 4.0, ""},
        {"Math.floor(-1.5) + Math.ceil(1.2)", 0.0, ""},
        {"Math.max(1)", 0.0, "token"},
        {"Math.max(1, '7', 3)", 7.0, ""},
        {"Math.min(4, -2, 3)", -2.0, ""},
        {"Math.sqrt(-4)", 0.0, ""},
        {"Math.sqrt(9)", 3.0, ""},
        {"Math.pow(2, 3)", 0.0, "token"},
        {"hmi.ctx.screenId", 0.0, "token"},
        {"hmi.read('x')", 0.0, "token"},
    };
    for (const Case &c : cases) {
        // Starts non-empty, so rows expecting "" prove that the evaluator clears the error itself.
        QString error = QStringLiteral("stale");
        const QVariant value = evaluateExpression(QString::fromUtf8(c.expr), resolve, &error);
        EXPECT_EQ(error, QLatin1String(c.error)) << c.expr;
        EXPECT_EQ(value.isValid(), c.value.isValid()) << c.expr;
        // QVariant's == may convert between types, so a numeric 1 could pass for true without this
        // check.
        if (c.value.type() == QVariant::Bool) {
            EXPECT_EQ(value.type(), QVariant::Bool) << c.expr;
        }
        EXPECT_EQ(value, c.value) << c.expr << " gave " << value.toString().toStdString();
    }

    // The parse of hmi.ctx.screenId succeeds; only the evaluation refuses it.
    EXPECT_TRUE(Hmi::parseExpression(QStringLiteral("hmi.ctx.screenId")).diagnostics.isEmpty());

    // Without a resolver an identifier is a lookup failure.
    QString error;
    // The failed lookup counts as 0, so 0 + 1 still gives 1.0 beside the error.
    EXPECT_EQ(evaluateExpression(QStringLiteral("x + 1"), Hmi::ExpressionResolver(), &error), QVariant(1.0));
    EXPECT_EQ(error, QStringLiteral("lookup"));
}

TEST(BindingExpression, LongChainsStayWithinTheStack)
{
    // An evaluator that recursed once per operator would need 100000 nested frames for this
    // source.
    QString chain = QStringLiteral("1");
    for (int i = 0; i < 100000; ++i)
        chain += QStringLiteral("+1");
    QString error;
    EXPECT_EQ(evaluateExpression(chain, resolve, &error), QVariant(100001.0));
    EXPECT_TRUE(error.isEmpty());
}

TEST(BindingExpression, Refs)
{
    struct Case
    {
        const char *expr;
        QStringList refs;
    };
    // Names come in order of first appearance without repeats, even from a source that does not
    // parse, such as `a + (b`. Math and hmi members are left out.
    const Case cases[] = {
        {"a + (b", {"a", "b"}},
        {"Math.max(t1, t2) + t1", {"t1", "t2"}},
        {"hmi.read('q') + hmi.ctx.value + speed", {"speed"}},
        {"c ? a : b * c", {"c", "a", "b"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Hmi::expressionRefs(QString::fromUtf8(c.expr)), c.refs) << c.expr;
}

TEST(BindingExpression, EngineBindingValue)
{
    LogSandbox box;
    Hmi::DataThread thread;
    QString startError;
    thread.start(Hmi::RuntimeConfig(), QString(), QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"),
                 &startError);
    Hmi::Engine *engine = thread.engine();
    ASSERT_NE(engine, nullptr);
    struct Case
    {
        Hmi::Binding binding;
        QVariant value;
        const char *quality;
    };
    // A plain variable keeps the tag's int and its "timeout" quality. Any expression reports
    // "good", even over the timed-out Speed, and computes in doubles: 42 * 2 gives 84.0.
    const Case cases[] = {
        {{"text", "Speed", "", ""}, 42, "timeout"},
        {{"text", "Speed", "", "Speed * 2"}, 84.0, "good"},
        {{"text", "Speed", "", "   "}, QVariant(), "good"},
        {{"text", "", "", "Level >"}, 0.0, "good"},
    };
    for (const Case &c : cases) {
        QVariant value;
        QString quality;
        // The lambda writes to locals by reference, which holds only because the call blocks until
        // it has run.
        QMetaObject::invokeMethod(
            engine,
            [&]() {
                engine->tagBus().put(QStringLiteral("Speed"), 42, QStringLiteral("timeout"));
                value = engine->evalBinding(c.binding, &quality);
            },
            Qt::BlockingQueuedConnection);
        EXPECT_EQ(value, c.value) << c.binding.expr.toStdString();
        EXPECT_EQ(quality, QLatin1String(c.quality)) << c.binding.expr.toStdString();
    }
    // The message quotes the source as written: three blanks after "expr " make four before the
    // colon.
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("expr    : empty")));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("expr Level >: token")));
    EXPECT_FALSE(box.logged(QStringLiteral("expr Speed * 2")));
    thread.stop();
}
