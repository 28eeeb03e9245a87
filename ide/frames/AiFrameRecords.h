#pragma once

#include <plcmodel/BuildMessage.h>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// What a frame offers the AI assistant; the tools test one flag before each operation.
struct AiFrameCapabilities
{
    bool canRead = false;
    bool canWrite = false;
    bool canPatch = false;
    bool canDelete = false;
    bool canUpsert = false;
    bool offersCatalog = false;
    QString contentShape;
};

// The answer of a text replacement inside a frame's content.
struct AiFramePatchResult
{
    bool ok = false;
    int replacements = 0;
    QJsonObject details;
    QString errorCode;
    QString errorMessage;
    QString hint;
};

struct AiFrameDeleteResult
{
    bool ok = false;
    bool deleted = false;
    QJsonObject details;
    QString errorCode;
    QString errorMessage;
    QString hint;
};

// One finding of a frame's check; line 0 when it has no position.
struct AiFrameDiagnostic
{
    int line = 0;
    int column = 0;
    int length = 0;
    QString message;
    QString severity;
    QString section;
    QString elementId;
};

// A parser's or compiler's finding at a place of the source, as the assistant is handed it.
template <class Found>
AiFrameDiagnostic aiDiagnosticOf(const Found &found)
{
    AiFrameDiagnostic diagnostic;
    diagnostic.line = found.line;
    diagnostic.column = found.column;
    diagnostic.length = found.length;
    diagnostic.message = found.message;
    diagnostic.severity = found.severity;
    return diagnostic;
}

struct AiFrameLintResult
{
    bool ok = false;
    bool lintSupported = false;
    QList<AiFrameDiagnostic> diagnostics;
    QJsonObject details;
    QStringList errors;
    QStringList warnings;
    std::vector<BuildMessage> buildMessages;  // the compiler's own messages of a build check
    QString errorCode;
    QString errorMessage;
};

// A program editor's compile of its block for the assistant's build lint:
// error and warning texts, messages at lines of the source (ST), and the
// ladder's element diagnostics.
struct ProgramCompileDiagnostics
{
    bool supported = false;
    QStringList errors;
    QStringList warnings;
    QList<AiFrameDiagnostic> positioned;
    std::vector<BuildMessage> ladder;
};

// The compact JSON envelope of a JSON-shaped read: content_shape, content,
// and catalog and hints only when they hold something.
QString aiJsonContentText(const QJsonObject &content, const QJsonObject &catalog = QJsonObject(),
                          const QJsonObject &hints = QJsonObject());
// The inner object of an envelope the assistant sends back, else the object itself.
QJsonObject aiUnwrapJsonContent(const QJsonObject &object);
