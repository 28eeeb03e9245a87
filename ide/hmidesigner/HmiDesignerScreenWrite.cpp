/*
 * Links the assistant's screen write to the designer. The project class passes element
 * preparation, binding and name lookups on to the frame and the catalog; hmiScreenWritePayload
 * turns the incoming text into the request's payload, and hmiScreenWriteAnswer turns the outcome
 * of the write into the result handed back.
 */
#include "HmiDesignerScreenWrite.h"

#include "HmiAiFacade.h"
#include "HmiManagerFrame.h"

#include <agent/base/AiOutcome.h>
#include <frames/AiFrameRecords.h>
#include <tavrel/model/HmiAiTexts.h>

#include <QCoreApplication>
#include <QJsonDocument>

void HmiDesignerScreenWriteProject::prepareElement(HmiElement *element)
{
    frame->applySceneComponent(element, true);
}

bool HmiDesignerScreenWriteProject::resolveBindings(HmiProjectEdit &edit, QVector<HmiElement> *elements,
                                                    QStringList *issues)
{
    return frame->resolveElementBindings(edit, elements, issues);
}

QStringList HmiDesignerScreenWriteProject::knownVars() const
{
    return frame->bindableVarNames();
}

QStringList HmiDesignerScreenWriteProject::knownTypes() const
{
    return catalog.types();
}

// root and upsert must be set beforehand, as they choose the guide given in a refusal. An array or
// empty text is refused like malformed JSON, and payload is then left unchanged.
bool hmiScreenWritePayload(const QString &text, HmiScreenWriteRequest *request, AiFrameWriteResult *refusal)
{
    const QJsonDocument parsed = QJsonDocument::fromJson(text.trimmed().toUtf8());
    if (!parsed.isObject()) {
        *refusal = AiOutcome::failure(QStringLiteral("invalid_json"),
                                      QCoreApplication::translate("HmiScreenEditor", "HMI screen Write expects a JSON object."),
                                      request->upsert ? HmiAiTexts::upsertGuide()
                                                      : HmiAiTexts::writeGuide().arg(request->root))
                       .to<AiFrameWriteResult>();
        return false;
    }
    request->payload = aiUnwrapJsonContent(parsed.object());
    return true;
}

AiFrameWriteResult hmiScreenWriteAnswer(const HmiScreenWriteOutcome &outcome)
{
    AiFrameWriteResult result;
    if (outcome.ok) {
        result.ok = true;
        result.writtenUnits = 1;
        result.hint = outcome.hint;
    } else {
        result = AiOutcome::failure(outcome.code, outcome.message, outcome.hint).to<AiFrameWriteResult>();
    }
    // Assigned after both branches, so a refusal carries its data too; the diagnostics are
    // inserted afterwards because this assignment would overwrite them.
    result.data = outcome.data;
    if (!outcome.diagnostics.isEmpty())
        result.data.insert(QStringLiteral("diagnostics"), hmiDiagnosticsArray(outcome.diagnostics));
    return result;
}
