/*
 * Stands in for the real host in script tests and keeps one text line per call in a shared list.
 * Because the calls land there in order, a test can compare the whole sequence, or check that the
 * list is empty to prove a script was stopped before it reached the host. The list is not cleared
 * between runs, so a host reused for a second run still holds the first run's lines.
 */
#pragma once

#include <hmi-schema/script/ScriptRuntime.h>

#include <QStringList>
#include <QThread>

#include <ostream>

// Lets test messages stream Qt texts.
inline std::ostream &operator<<(std::ostream &out, const QString &text)
{
    return out << text.toStdString();
}

// A host that logs every call as "name(arg,arg)" and answers reads with one value.
class RecordingHost : public Hmi::ScriptHost
{
public:
    QStringList calls;
    QVariant readValue = 0.0;
    // Milliseconds each read blocks, to play a slow device; 0 means no wait.
    int readSleepMs = 0;

    QVariant readTag(const QString &tag) override
    {
        // Logged before the sleep, so a read counts even if the time limit passes while it waits.
        calls << QStringLiteral("readTag(%1)").arg(tag);
        if (readSleepMs > 0)
            QThread::msleep(readSleepMs);
        return readValue;
    }
    void writeTag(const QString &tag, const QVariant &value) override
    {
        calls << QStringLiteral("writeTag(%1,%2)").arg(tag, value.toString());
    }
    void toggleTag(const QString &tag) override { calls << QStringLiteral("toggleTag(%1)").arg(tag); }
    void addTag(const QString &tag, double delta) override
    {
        calls << QStringLiteral("addTag(%1,%2)").arg(tag).arg(delta);
    }
    void goTo(const QString &id) override { calls << QStringLiteral("goTo(%1)").arg(id); }
    void popup(const QString &id) override { calls << QStringLiteral("popup(%1)").arg(id); }
    void prev() override { calls << QStringLiteral("prev()"); }
    void closePopup() override { calls << QStringLiteral("closePopup()"); }
    void log(const QString &level, const QString &text) override
    {
        calls << QStringLiteral("log(%1,%2)").arg(level, text);
    }
    void ackAlarm(const QString &id) override { calls << QStringLiteral("ackAlarm(%1)").arg(id); }
    void logout() override { calls << QStringLiteral("logout()"); }
    void setLanguage(const QString &code) override { calls << QStringLiteral("setLanguage(%1)").arg(code); }
};
