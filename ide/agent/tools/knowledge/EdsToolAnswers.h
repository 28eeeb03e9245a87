#pragma once

#include <agent/knowledge/eds_index/EipEdsIndexService.h>

#include <QString>

// The answers the EDS tools share: the index is building (or busy), or its last pass failed.
namespace EdsToolAnswers {

constexpr int kIndexWaitMs = 12000;

// The "eip_eds_indexing" answer with the tool's retry hint; `withStatus` adds "index_status".
QString indexingText(const char *context, const char *retryHint, bool withStatus);
QString failedText(const char *context);
// The wait of a tool call: empty when the index is ready, else the answer to give.
QString waitAnswer(const char *context, const char *retryHint, bool withStatus);

} // namespace EdsToolAnswers
