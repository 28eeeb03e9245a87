/*
 * Turns a text into a vector by tokenizing it and running the ONNX model on the ids, and measures
 * how alike two vectors are. The constructor opens the tokenizer and then the model from one
 * folder, and both must succeed. embed builds the three model inputs, runs the session and cuts
 * the first token's state out of the output, one call at a time under m_mutex.
 */
#include "EmbeddingEngine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <cmath>

EmbeddingEngine &EmbeddingEngine::instance()
{
    // A local static is built once even when several threads come first together. The application
    // object must exist by then, because applicationDirPath() needs it.
    static EmbeddingEngine engine(QCoreApplication::applicationDirPath());
    return engine;
}

EmbeddingEngine::EmbeddingEngine(const QString &folder)
{
    // Written only here, during construction, so isReady() can read it without the mutex.
    m_ready = initialize(folder);
    if (!m_ready)
        qWarning().noquote() << "[EmbeddingEngine] Initialization failed – embedding will be unavailable";
}

bool EmbeddingEngine::initialize(const QString &folder)
{
    QFile tokenizerFile(folder + QStringLiteral("/tokenizer.json"));
    if (!tokenizerFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << "[EmbeddingEngine] Cannot find tokenizer.json in" << folder;
        return false;
    }
    QString error;
    if (!m_tokenizer.load(tokenizerFile.readAll(), &error)) {
        qWarning().noquote() << "[EmbeddingEngine] Tokenizer init error:" << error;
        return false;
    }
    if (!m_session.open(folder + QStringLiteral("/model.onnx"), "PLC_RAG", &error)) {
        qWarning().noquote() << "[EmbeddingEngine] ONNX init error:" << error;
        return false;
    }
    qDebug().noquote() << "[EmbeddingEngine] Ready (dim =" << kDimension << ")";
    return true;
}

std::vector<int64_t> EmbeddingEngine::modelInputIds(const QString &text) const
{
    std::vector<int32_t> ids = m_tokenizer.encode(text);
    // Cut before the two marker ids are added: a text of 600 ids keeps 510 and gives an input of
    // 512.
    if (ids.size() > static_cast<size_t>(kMaxTextTokens))
        ids.resize(kMaxTextTokens);
    std::vector<int64_t> input;
    input.reserve(ids.size() + 2);
    input.push_back(kClassifierId);
    input.insert(input.end(), ids.begin(), ids.end());
    input.push_back(kSeparatorId);
    return input;
}

std::vector<float> EmbeddingEngine::embed(const QString &text)
{
    QMutexLocker locker(&m_mutex);
    if (!m_ready)
        return {};
    std::vector<std::vector<int64_t>> inputs(3);
    inputs[0] = modelInputIds(text);
    // All ones, as a single text has no padding to mask; the zeros below put every token in the
    // first segment. The order of inputs must match the names passed to run.
    inputs[1].assign(inputs[0].size(), 1);
    inputs[2].assign(inputs[0].size(), 0);
    OnnxSession::Output output;
    QString error;
    if (!m_session.run({"input_ids", "attention_mask", "token_type_ids"}, inputs, "last_hidden_state", &output,
                       &error)) {
        qWarning().noquote() << "[EmbeddingEngine] Inference error:" << error;
        return {};
    }
    // Only a [1, n, 384] state holds the classifier token's 384 values.
    const std::vector<int64_t> &shape = output.shape;
    if (shape.size() != 3 || shape[0] != 1 || shape[1] < 1 || shape[2] != kDimension
        || output.values.size() < static_cast<size_t>(kDimension)) {
        QStringList dims;
        for (int64_t d : shape)
            dims << QString::number(d);
        qWarning().noquote() << "[EmbeddingEngine] Unexpected output shape [" + dims.join(QStringLiteral(", ")) + "]";
        return {};
    }
    // The values lie token by token, so for a shape of [1, 7, 384] the first 384 of 2688 belong to
    // token 0, the classifier id that modelInputIds puts in front.
    return std::vector<float>(output.values.begin(), output.values.begin() + kDimension);
}

float cosineSimilarity(const std::vector<float> &a, const std::vector<float> &b)
{
    if (a.empty() || b.empty() || a.size() != b.size())
        return 0.0f;
    double dot = 0.0;
    double normA = 0.0;
    double normB = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        dot += double(a[i]) * double(b[i]);
        normA += double(a[i]) * double(a[i]);
        normB += double(b[i]) * double(b[i]);
    }
    if (normA == 0.0 || normB == 0.0)
        return 0.0f;
    // Dividing by both norms makes the vectors' lengths irrelevant: {3, 4} and {4, 3} give 24 / (5
    // * 5) = 0.96. A NaN in either vector comes through as NaN, which vectorPoints turns into 0.
    return static_cast<float>(dot / (std::sqrt(normA) * std::sqrt(normB)));
}
