#pragma once

#include <hmi-schema/script/ScriptRuntime.h>

#include <QString>

namespace Hmi {

class Engine;

// The engine's side of one script run: every host call becomes an engine
// operation for the run's channel, origin and faceplate scope.
class EngineScriptHost : public ScriptHost
{
public:
    EngineScriptHost(Engine *engine, const QString &channel, const QString &origin, const QString &scope);

    QVariant readTag(const QString &tag) override;
    void writeTag(const QString &tag, const QVariant &value) override;
    void toggleTag(const QString &tag) override;
    void addTag(const QString &tag, double delta) override;
    void goTo(const QString &screenId) override;
    void popup(const QString &screenId) override;
    void prev() override;
    void closePopup() override;
    void log(const QString &level, const QString &text) override;
    void ackAlarm(const QString &id) override;
    void logout() override;
    void setLanguage(const QString &code) override;

    // "[fp/pump1] " for the scope fp/pump1/valve, empty outside faceplates.
    static QString scopeLabel(const QString &scope);

private:
    QString navigationChannel() const;

    Engine *engine;
    QString channel;
    QString origin;
    QString scope;
};

} // namespace Hmi
