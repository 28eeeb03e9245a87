#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One inference session of ONNX Runtime over a model file, through the
// runtime's C API (version 19), with every input a 64-bit integer tensor of
// shape [1, n] and one 32-bit float output. Runs are not serialised here.
class OnnxSession
{
public:
    OnnxSession() = default;
    ~OnnxSession();
    OnnxSession(const OnnxSession &) = delete;
    OnnxSession &operator=(const OnnxSession &) = delete;

    // Environment (warnings, log id), one intra-operator thread, the model.
    bool open(const QString &modelPath, const char *logId, QString *error);
    bool isOpen() const { return m_session != nullptr; }

    struct Output
    {
        std::vector<int64_t> shape;
        std::vector<float> values;
    };
    // The inputs in the order of their names, each of the same length n.
    bool run(const std::vector<const char *> &inputNames, std::vector<std::vector<int64_t>> &inputs,
             const char *outputName, Output *output, QString *error);

    static bool runtimeAvailable();

private:
    void release();

    void *m_env = nullptr;
    void *m_session = nullptr;
    void *m_memoryInfo = nullptr;
};
