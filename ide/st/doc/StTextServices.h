#pragma once

#include <st/StDiagnostic.h>

#include <QString>
#include <QStringList>

#include <vector>

// The result of the syntax check of a POU's declarations and body.
struct PouSyntaxCheck
{
    bool ok = true;
    std::vector<StDiagnostic> diagnostics;
    QStringList syntaxMessages;
    QStringList buildMessageTexts;
};

// What an ST text document asks of the editor's own parser, which lives with the editor's
// language services: the syntax check before a compile and the repair of an imported text.
class StTextServices
{
public:
    virtual ~StTextServices() = default;
    // Declaration text (mode 7) and body (the block's mode), lines counted within each part.
    virtual PouSyntaxCheck checkSyntax(int mode, const QString &declarations, const QString &body,
                                       const QString &blockPath) const = 0;
    virtual QString insertMissingSemicolons(int mode, const QString &text) const = 0;
};
