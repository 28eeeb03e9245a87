#pragma once

#include "WordPieceTokenizer.h"

#include <platform/onnxruntime/OnnxRuntimeApi.h>

#include <QMutex>
#include <QString>

#include <vector>

// Texts as vectors of 384 floats from the local sentence model (model.onnx
// with tokenizer.json): the hidden state of the classifier token, neither
// pooled nor normalised. An engine that fails to start stays not ready and
// answers every text with an empty vector.
class EmbeddingEngine
{
public:
    static constexpr int kDimension = 384;
    static constexpr int kMaxTextTokens = 510;
    static constexpr int kClassifierId = 101;
    static constexpr int kSeparatorId = 102;

    // The engine over model.onnx and tokenizer.json of the application folder, made on first use.
    static EmbeddingEngine &instance();

    explicit EmbeddingEngine(const QString &folder);

    bool isReady() const { return m_ready; }
    std::vector<float> embed(const QString &text);
    // The classifier id, the text's first 510 token ids and the separator id.
    std::vector<int64_t> modelInputIds(const QString &text) const;

private:
    bool initialize(const QString &folder);

    QMutex m_mutex;
    bool m_ready = false;
    WordPieceTokenizer m_tokenizer;
    OnnxSession m_session;
};

// In double precision; 0 when either is empty, their lengths differ or a norm is 0.
float cosineSimilarity(const std::vector<float> &a, const std::vector<float> &b);
