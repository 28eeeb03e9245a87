#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The addresses of the cloud platform and of the model providers that this
// installation talks to, and the pad of the older model-key scramble. None of
// the addresses is built in: an installation names them in
// setting/ai_service.ini, and without them the platform entry reports its
// missing endpoint instead of contacting anything.
struct AiServiceSettings
{
    QString platformBaseUrl;  // scheme and host, no trailing slash
    QString platformHost;     // what marks a platform URL; the base URL's host[:port] when empty
    QString qwenBaseUrl;      // the provider's OpenAI-compatible base URL (path /compatible-mode/v1)
    QStringList qwenHosts;    // the compatible-mode host and a second host of the provider
    QString openAiBaseUrl = QStringLiteral("https://api.openai.com");
    QString deepSeekBaseUrl = QStringLiteral("https://api.deepseek.com");
    // The silence a streamed reply may keep before its first byte and between two bytes: they alone end
    // a stream, which the request's whole time-out does not bound. The first byte of a model on the
    // user's own machine may come only after minutes of reading a long prompt.
    int streamFirstByteMs = 600000;
    int streamIdleMs = 30000;
    // The pad of the version-1 scramble; existing settings files depend on it.
    QByteArray legacyScrambleLabel = defaultLegacyScrambleLabel();

    static QByteArray defaultLegacyScrambleLabel();
    // Missing keys keep their defaults.
    static AiServiceSettings fromFile(const QString &path);

    // The settings in force for the process; the start-up and the tests set them.
    static const AiServiceSettings &current();
    static void setCurrent(const AiServiceSettings &settings);
};

// The host names, in lower case, that isPlatformUrl and isQwenServiceUrl look for.
QString platformHostName();
QStringList qwenServiceHostNames();
