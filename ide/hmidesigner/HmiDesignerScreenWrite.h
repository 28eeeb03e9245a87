#pragma once

// What the designer gives the assistant's write of a screen: its answers to what the write asks of the project
// (the scene components, the bindings' resolution, the names and types it knows), and the write's answer to the
// assistant.

#include <frames/AiFrameAccess.h>
#include <tavrel/model/HmiScreenWrite.h>

class HmiCatalog;
class HmiManagerFrame;

class HmiDesignerScreenWriteProject : public HmiScreenWriteProject
{
public:
    HmiDesignerScreenWriteProject(HmiManagerFrame *frame, const HmiCatalog &catalog) : frame(frame), catalog(catalog) {}

    void prepareElement(HmiElement *element) override;
    bool resolveBindings(HmiProjectEdit &edit, QVector<HmiElement> *elements, QStringList *issues) override;
    QStringList knownVars() const override;
    QStringList knownTypes() const override;

private:
    HmiManagerFrame *frame;
    const HmiCatalog &catalog;
};

// The content the assistant sent read into the request's payload (its envelope taken off); false, with the
// answer that tells how to write one, when it is no JSON object.
bool hmiScreenWritePayload(const QString &text, HmiScreenWriteRequest *request, AiFrameWriteResult *refusal);
AiFrameWriteResult hmiScreenWriteAnswer(const HmiScreenWriteOutcome &outcome);
