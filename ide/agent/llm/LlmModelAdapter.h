#pragma once

#include "LlmRequestOptions.h"

#include <QJsonObject>
#include <QString>

// What an adapter knows of the request it shapes.
struct LlmAdapterContext
{
    QString baseUrl;
    QString model;
    bool hasTools = false;
    LlmRequestOptions options;
};

// One provider's way of reading the chat-completions body: how reasoning is
// switched on, which sampling fields it takes, prompt-cache markers and
// forced tool choices. The adapters are stateless singletons.
namespace LlmModelAdapter {

class ILlmModelAdapter
{
public:
    virtual ~ILlmModelAdapter() = default;
    virtual QString adapterId() const = 0;
    virtual bool matchesModel(const QString &baseUrl, const QString &model) const = 0;
    virtual void applyRequestOptions(QJsonObject &body, const LlmAdapterContext &context) const = 0;
    // The tool choice to send; empty means none.
    virtual QString normalizeToolChoice(const QString &requested, const LlmAdapterContext &context) const = 0;
};

} // namespace LlmModelAdapter

// Never null.
const LlmModelAdapter::ILlmModelAdapter &selectModelAdapter(const QString &baseUrl, const QString &model);
// Sets the vendor fields of a provider-neutral body.
void applyModelRequestOptions(QJsonObject &body, const QString &baseUrl, const QString &model, bool hasTools,
                              const LlmRequestOptions &options);
QString normalizeToolChoice(const QString &baseUrl, const QString &model, const QString &requested, bool hasTools);
