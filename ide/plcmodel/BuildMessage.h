#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One build message of any compiler of the IDE. setText classifies the text into a
// severity and, for the ladder diagnostics and the AI assistant, a diagnostic code with
// its fix disposition.
struct BuildMessage
{
    int code = 0;
    QString severity = QStringLiteral("error");
    QString text;
    QString shownText;  // the build output's text when it differs (no repair hint of the assistant)
    QString network;
    int row = -1;
    int column = -1;
    QString elementKind;
    int fixDisposition = 0;  // 0: fixable in the content; 1: needs the user in the IDE

    void setText(const QString &newText);
    // What the user reads of it: the text without what is meant for the assistant's tools.
    [[nodiscard]] const QString &userText() const { return shownText.isEmpty() ? text : shownText; }
};

// Name under which the diagnostics report a code; empty for an unknown code.
QString buildMessageCodeName(int code);

// While a capture is installed, messages go to it instead of (text list: the user's texts) or in addition
// to (message vector) the build output window. GUI thread only.
struct BuildMessageCollector
{
    static QStringList *texts;
    static std::vector<BuildMessage> *messages;
};

// Installs a capture for its lifetime and restores the previous one, so captures nest.
class BuildMessageCapture
{
public:
    BuildMessageCapture(QStringList *texts, std::vector<BuildMessage> *messages);
    ~BuildMessageCapture();
    BuildMessageCapture(const BuildMessageCapture &) = delete;
    BuildMessageCapture &operator=(const BuildMessageCapture &) = delete;

private:
    QStringList *m_savedTexts;
    std::vector<BuildMessage> *m_savedMessages;
};

// Where reported messages go when no text capture is installed: the IDE's
// build output hub installs itself; without it they are dropped.
using BuildOutput = std::function<void(const QString &plcName, const QString &framePath, const QString &text)>;
void setBuildOutput(BuildOutput output);

void reportBuildMessage(const QString &plcName, const QString &framePath, const BuildMessage &message);
void reportBuildError(const QString &plcName, const QString &framePath, const QString &text);
