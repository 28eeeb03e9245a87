#pragma once

#include "ScriptAnalyzer.h"
#include "ScriptRecords.h"
#include "ScriptVocabulary.h"

#include <QVariantMap>
#include <QVector>

namespace Hmi {

struct FaceplateScriptExpansion
{
    QString source;
    QVector<ScriptDiag> diagnostics;
};

// A quote, backslash, ";", "$", a line break, "//", "/*" or "*/": a parameter
// value holding any of them could change what a script or text means.
bool hasForbiddenParamChars(const QString &value);

ScriptDiag makeDiagAt(const QString &code, const QString &message, int line, int column, int offset);

// Every "$name$" replaced by its parameter; any failure leaves the text as it was.
QString expandFaceplateText(const QString &text, const QVariantMap &params, QVector<ScriptDiag> *diags = nullptr);
// A name field is one whole placeholder whose value must be a valid name.
QString expandFaceplateNameField(const QString &text, const QVariantMap &params, QVector<ScriptDiag> *diags = nullptr);
// Placeholders are replaced only inside whole string literals; the result is analysed.
FaceplateScriptExpansion expandFaceplateScript(const QString &source, const QVariantMap &params,
                                               const ScriptAnalyzeContext &context);
// Expands one faceplate element in place for one instance.
void expandFaceplateElement(Element *element, const QVariantMap &params, const ScriptAnalyzeContext &context,
                            QVector<ScriptDiag> *diags = nullptr);

} // namespace Hmi
