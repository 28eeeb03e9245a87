/*
 * Stands in for the preview's host, so that a test can drive a renderer and then compare what it
 * asked for. A test fills the public fields first, hands the host to the renderer and reads the
 * recorded calls afterwards. Requests that act are recorded in the order they come, while plain
 * queries answer from the fields and leave no trace. Of the actions only the two value writes
 * change what a later query returns, and a prompt uses up one queued answer.
 */
#pragma once

// A preview host for renderer tests: keeps a value table, answers prompts
// from a queue and records every call as one line.

#include <tavrel/paint/HmiPreviewHost.h>

#include <QHash>
#include <QStringList>

#include <deque>

class RecordingPreviewHost : public HmiPreviewHost
{
public:
    QHash<QString, QString> values;
    QStringList calls;
    std::deque<QString> promptAnswers; // a null text stands for a cancelled prompt
    QList<Hmi::NameValue> nav;
    QList<HmiAlarmDef> alarms;
    QVector<HmiRecipe> recipes;
    QVector<HmiElement> screen;
    bool isLoggedIn = false;

    QString boundVar(const HmiElement &element, const QString &prop) const override
    {
        // The first binding whose prop matches without regard to case wins; an element with none
        // gives a null text.
        for (const HmiBinding &b : element.bindings) {
            if (b.prop.compare(prop, Qt::CaseInsensitive) == 0)
                return b.var;
        }
        return QString();
    }
    QString valueOf(const QString &var) const override { return values.value(var); }
    // Only recorded: the stored value does not flip, so a test that needs the new value sets it
    // itself.
    void toggleBool(const QString &var) override { record("toggleBool", {var}); }
    void writeValue(const QString &var, const QString &value) override
    {
        record("writeValue", {var, value});
        values.insert(var, value);
    }
    void setValue(const QString &var, const QString &value) override
    {
        record("setValue", {var, value});
        values.insert(var, value);
    }
    void runPressClick() override { record("runPressClick", {}); }
    void runEvent(const QString &event, bool flag) override
    {
        record("runEvent", {event, flag ? QStringLiteral("true") : QStringLiteral("false")});
    }
    void gotoScreen(const QString &screenId) override { record("gotoScreen", {screenId}); }
    void ackAlarm(const QString &alarmId) override { record("ackAlarm", {alarmId}); }
    // Recorded without touching isLoggedIn, which changes only when the test sets it.
    void login() override { record("login", {}); }
    void logout() override { record("logout", {}); }
    bool loggedIn() const override { return isLoggedIn; }
    QString promptInput(const QString &initial, bool password) override
    {
        // Recorded before the queue is looked at, so a prompt with no answer left still shows up;
        // it then returns a null text, just as a cancelled one does.
        record("promptInput", {initial, password ? QStringLiteral("password") : QStringLiteral("plain")});
        if (promptAnswers.empty())
            return QString();
        const QString answer = promptAnswers.front();
        promptAnswers.pop_front();
        return answer;
    }
    QList<Hmi::NameValue> navItems() const override { return nav; }
    QList<HmiAlarmDef> alarmDefs() const override { return alarms; }
    // An empty id finds nothing, even if a recipe has an empty id. The pointer leads into the
    // recipes vector and holds only until that vector is changed.
    const HmiRecipe *findRecipe(const QString &recipeId) const override
    {
        for (const HmiRecipe &r : recipes) {
            if (!recipeId.isEmpty() && r.id == recipeId)
                return &r;
        }
        return nullptr;
    }
    void saveRecipe(const QString &recipeId) override { record("saveRecipe", {recipeId}); }
    void visitElements(const std::function<void(const HmiElement &)> &visit) override
    {
        for (const HmiElement &e : screen)
            visit(e);
    }

private:
    void record(const char *name, const QStringList &args)
    {
        // Gives "writeValue(v,1)" or "login()". Commas inside an argument are not escaped.
        calls << QString::fromLatin1(name) + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    }
};
