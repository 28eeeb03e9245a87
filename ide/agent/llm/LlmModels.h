#pragma once

#include <QString>

// The named values and the model and URL tests with which the settings, the
// transport and the agent recognise the cloud platform, its models and the
// providers that need adapted requests. Model tests trim the id and ignore
// case.

QString platformBaseUrl();
QString platformPlanModelId();
QString platformAuditModelId();
QString platformPicModelId();
QString qwenBaseUrl();
QString qwenDefaultModelId();
QString qwenAuxModelId();
double defaultTemperature();
double defaultTopP();
double deepSeekTemperature();
double deepSeekTopP();
int defaultMaxTokens();
int longMaxTokens();
int defaultThinkingBudget();
int defaultTimeoutMs();
int longTimeoutMs();
int defaultSeed();

bool isPlatformPlanModel(const QString &model);
bool isPlatformAuditModel(const QString &model);
bool isDeepSeekFamilyModel(const QString &model);
bool isGlm5Model(const QString &model);
bool isKimiK27CodeModel(const QString &model);
bool isKimiK3Model(const QString &model);
bool isQwenModel(const QString &model);
bool isQwen3Model(const QString &model);
bool isPlatformUrl(const QString &url);
bool isQwenServiceUrl(const QString &url);
bool isQwenServiceOrPlatformUrl(const QString &url);
bool isQwenThinkingCapable(const QString &url, const QString &model);
bool isThinkingModel(const QString &url, const QString &model);

// The planning model to use beside a main endpoint; empty when there is none.
QString auxModelFor(const QString &baseUrl, const QString &configuredAuxModel);
