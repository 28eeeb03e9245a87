/*
 * Loads a model into ONNX Runtime and runs it on integer tensors, reaching the runtime through a
 * hand-declared table of function pointers. Calls go through api(), which fetches that table once,
 * and through succeeded(), which turns a returned status into a bool and an error text. open()
 * builds the environment, session and memory description that run() then needs, and release()
 * frees them again. run() wraps the caller's vectors as tensors, executes the model and copies the
 * float result out. Without the build macro, the same methods exist but report that the runtime is
 * missing.
 */
#include "OnnxRuntimeApi.h"

#ifdef QUORVANTIS_HAVE_ONNXRUNTIME

#include <cstddef>

// The runtime's entry table as far as it is called, in the order the runtime
// lays it out; the slots between are never called.
namespace {

// Opaque handles, used through pointers only. The class keeps its handles as void *, so each use
// casts back to the matching type here.
struct OrtStatus;
struct OrtEnv;
struct OrtSession;
struct OrtSessionOptions;
struct OrtValue;
struct OrtMemoryInfo;
struct OrtRunOptions;
struct OrtTensorTypeAndShapeInfo;

constexpr int kLoggingWarning = 2;
constexpr int kArenaAllocator = 1;
constexpr int kMemTypeDefault = 0;
constexpr int kElementFloat = 1;
constexpr int kElementInt64 = 7;
// GetApi returns null when the library does not know the requested version, so this number decides
// whether the runtime counts as available.
constexpr uint32_t kApiVersion = 19;

using Unused = void (*)();

// Position is the whole contract: a call goes to whatever pointer sits at that offset. Each Unused
// element is one function pointer wide, so unused4to6[3] fills slots 4, 5 and 6 and puts
// CreateSession in slot 7. Inserting, dropping or reordering a member shifts everything after it.
struct OrtApiTable
{
    OrtStatus *(*CreateStatus)(int code, const char *message);
    int (*GetErrorCode)(const OrtStatus *status);
    const char *(*GetErrorMessage)(const OrtStatus *status);
    OrtStatus *(*CreateEnv)(int level, const char *logId, OrtEnv **out);
    Unused unused4to6[3];
    OrtStatus *(*CreateSession)(const OrtEnv *env, const char *modelPath, const OrtSessionOptions *options,
                                OrtSession **out);
    Unused unused8;
    OrtStatus *(*Run)(OrtSession *session, const OrtRunOptions *options, const char *const *inputNames,
                      const OrtValue *const *inputs, size_t inputCount, const char *const *outputNames,
                      size_t outputCount, OrtValue **outputs);
    OrtStatus *(*CreateSessionOptions)(OrtSessionOptions **out);
    Unused unused11to23[13];
    OrtStatus *(*SetIntraOpNumThreads)(OrtSessionOptions *options, int threads);
    Unused unused25to48[24];
    OrtStatus *(*CreateTensorWithDataAsOrtValue)(const OrtMemoryInfo *info, void *data, size_t dataBytes,
                                                 const int64_t *shape, size_t shapeLength, int elementType,
                                                 OrtValue **out);
    Unused unused50;
    OrtStatus *(*GetTensorMutableData)(OrtValue *value, void **out);
    Unused unused52to59[8];
    OrtStatus *(*GetTensorElementType)(const OrtTensorTypeAndShapeInfo *info, int *out);
    OrtStatus *(*GetDimensionsCount)(const OrtTensorTypeAndShapeInfo *info, size_t *out);
    OrtStatus *(*GetDimensions)(const OrtTensorTypeAndShapeInfo *info, int64_t *values, size_t count);
    Unused unused63to64[2];
    OrtStatus *(*GetTensorTypeAndShape)(const OrtValue *value, OrtTensorTypeAndShapeInfo **out);
    Unused unused66to68[3];
    OrtStatus *(*CreateCpuMemoryInfo)(int allocatorType, int memType, OrtMemoryInfo **out);
    Unused unused70to91[22];
    void (*ReleaseEnv)(OrtEnv *);
    void (*ReleaseStatus)(OrtStatus *);
    void (*ReleaseMemoryInfo)(OrtMemoryInfo *);
    void (*ReleaseSession)(OrtSession *);
    void (*ReleaseValue)(OrtValue *);
    Unused unused97to98[2];
    void (*ReleaseTensorTypeAndShapeInfo)(OrtTensorTypeAndShapeInfo *);
    void (*ReleaseSessionOptions)(OrtSessionOptions *);
};

// These checks catch a miscounted gap at build time. For example, SetIntraOpNumThreads must be
// slot 24: CreateSessionOptions is slot 10, and 13 unused slots cover 11 to 23.
static_assert(offsetof(OrtApiTable, CreateSession) == 7 * sizeof(void *), "entry table layout");
static_assert(offsetof(OrtApiTable, SetIntraOpNumThreads) == 24 * sizeof(void *), "entry table layout");
static_assert(offsetof(OrtApiTable, CreateTensorWithDataAsOrtValue) == 49 * sizeof(void *), "entry table layout");
static_assert(offsetof(OrtApiTable, GetTensorTypeAndShape) == 65 * sizeof(void *), "entry table layout");
static_assert(offsetof(OrtApiTable, CreateCpuMemoryInfo) == 69 * sizeof(void *), "entry table layout");
static_assert(offsetof(OrtApiTable, ReleaseEnv) == 92 * sizeof(void *), "entry table layout");
static_assert(offsetof(OrtApiTable, ReleaseSessionOptions) == 100 * sizeof(void *), "entry table layout");

struct OrtApiBase
{
    const OrtApiTable *(*GetApi)(uint32_t version);
    const char *(*GetVersionString)();
};

} // namespace

// The one runtime symbol named directly here; all other functions are reached through the table it
// leads to.
extern "C" const OrtApiBase *OrtGetApiBase();

namespace {

const OrtApiTable *api()
{
    // Initialised on the first call and kept for the life of the process, including a null result,
    // so availability does not change while running.
    static const OrtApiTable *table = OrtGetApiBase()->GetApi(kApiVersion);
    return table;
}

// The status's message into *error; true when there was no failure.
bool succeeded(OrtStatus *status, QString *error)
{
    // The runtime reports success as a null status. A non-null one is owned by the caller and must
    // be released exactly once, which happens here.
    if (!status)
        return true;
    // The message belongs to the status, so it is copied into the QString before the status is
    // released.
    if (error)
        *error = QString::fromUtf8(api()->GetErrorMessage(status));
    api()->ReleaseStatus(status);
    return false;
}

} // namespace

bool OnnxSession::runtimeAvailable()
{
    return api() != nullptr;
}

OnnxSession::~OnnxSession()
{
    release();
}

void OnnxSession::release()
{
    // Without the table no handle can have been created, so there is nothing to free.
    if (!api())
        return;
    // The environment goes last because the session was created from it.
    if (m_memoryInfo)
        api()->ReleaseMemoryInfo(static_cast<OrtMemoryInfo *>(m_memoryInfo));
    if (m_session)
        api()->ReleaseSession(static_cast<OrtSession *>(m_session));
    if (m_env)
        api()->ReleaseEnv(static_cast<OrtEnv *>(m_env));
    // Clearing the handles makes a repeated call harmless, such as a failed open() followed by the
    // destructor, and makes isOpen() false.
    m_memoryInfo = m_session = m_env = nullptr;
}

bool OnnxSession::open(const QString &modelPath, const char *logId, QString *error)
{
    // Reopening drops the previous session first, so a failed open() leaves the object closed
    // rather than still on the old model.
    release();
    if (!api()) {
        if (error)
            *error = QStringLiteral("ONNX Runtime does not offer API version %1").arg(kApiVersion);
        return false;
    }
    OrtEnv *env = nullptr;
    if (!succeeded(api()->CreateEnv(kLoggingWarning, logId, &env), error))
        return false;
    // Stored at once so that release() frees the environment on the failure paths below.
    m_env = env;
    OrtSessionOptions *options = nullptr;
    if (!succeeded(api()->CreateSessionOptions(&options), error)) {
        release();
        return false;
    }
    OrtSession *session = nullptr;
    // A named variable keeps the bytes alive while CreateSession reads the path pointer.
    const QByteArray path = modelPath.toLocal8Bit();
    // The && stops at the first failure, so *error keeps that failure's message and no session is
    // created from options that could not be set.
    const bool made = succeeded(api()->SetIntraOpNumThreads(options, 1), error)
                      && succeeded(api()->CreateSession(env, path.constData(), options, &session), error);
    // The options are needed only while the session is created, so they are released here on
    // success and failure alike.
    api()->ReleaseSessionOptions(options);
    OrtMemoryInfo *memory = nullptr;
    if (!made || !succeeded(api()->CreateCpuMemoryInfo(kArenaAllocator, kMemTypeDefault, &memory), error)) {
        // The session may exist although the memory description failed. It is not yet in
        // m_session, so release() would not see it; it is freed here, before its environment.
        if (session)
            api()->ReleaseSession(session);
        release();
        return false;
    }
    // Set only once everything exists, so isOpen() never reports a half-built session.
    m_session = session;
    m_memoryInfo = memory;
    return true;
}

bool OnnxSession::run(const std::vector<const char *> &inputNames, std::vector<std::vector<int64_t>> &inputs,
                      const char *outputName, Output *output, QString *error)
{
    // Cleared first, so a failed run leaves no result of an earlier one behind. output must not be
    // null, whereas error may be.
    output->shape.clear();
    output->values.clear();
    // Names and tensors go to Run as parallel arrays under one count, so the two vectors must be
    // of equal size.
    if (!m_session || inputs.size() != inputNames.size()) {
        if (error)
            *error = QStringLiteral("session not open");
        return false;
    }
    std::vector<OrtValue *> tensors;
    // Frees the tensors made so far, so it serves both a failure partway through the loop and the
    // normal end.
    auto releaseAll = [&tensors]() {
        for (OrtValue *tensor : tensors)
            api()->ReleaseValue(tensor);
    };
    for (std::vector<int64_t> &input : inputs) {
        // One batch of n values: an input of 5 numbers gets shape {1, 5} and a buffer of 40 bytes.
        const int64_t shape[2] = {1, static_cast<int64_t>(input.size())};
        OrtValue *tensor = nullptr;
        // The tensor borrows input.data() and does not copy it, so the vectors must not be resized
        // or destroyed until Run has returned.
        if (!succeeded(api()->CreateTensorWithDataAsOrtValue(static_cast<OrtMemoryInfo *>(m_memoryInfo),
                                                            input.data(), input.size() * sizeof(int64_t), shape, 2,
                                                            kElementInt64, &tensor),
                       error)) {
            releaseAll();
            return false;
        }
        tensors.push_back(tensor);
    }
    OrtValue *result = nullptr;
    // result starts null, which asks the runtime to allocate the output itself; that value is then
    // released here after copying.
    const bool ran = succeeded(api()->Run(static_cast<OrtSession *>(m_session), nullptr, inputNames.data(),
                                          tensors.data(), tensors.size(), &outputName, 1, &result),
                               error);
    // The input tensors are finished with once Run returns, whether or not it succeeded. Releasing
    // them leaves the caller's vectors intact.
    releaseAll();
    if (!ran)
        return false;
    OrtTensorTypeAndShapeInfo *info = nullptr;
    bool ok = succeeded(api()->GetTensorTypeAndShape(result, &info), error);
    int elementType = 0;
    size_t rank = 0;
    if (ok)
        ok = succeeded(api()->GetTensorElementType(info, &elementType), error)
             && succeeded(api()->GetDimensionsCount(info, &rank), error);
    if (ok) {
        // GetDimensions fills a buffer supplied by the caller, so the shape is sized to the rank
        // beforehand.
        output->shape.resize(rank);
        ok = succeeded(api()->GetDimensions(info, output->shape.data(), rank), error);
    }
    if (info)
        api()->ReleaseTensorTypeAndShapeInfo(info);
    // The element count is the product of the dimensions: {1, 3, 4} gives 12. A scalar has no
    // dimensions and keeps the initial 1, while a zero or negative dimension makes the count 0.
    size_t count = 1;
    for (int64_t dimension : output->shape)
        count *= dimension > 0 ? static_cast<size_t>(dimension) : 0;
    void *data = nullptr;
    // The data is read as float below, so another element type must be refused before the pointer
    // is cast.
    if (ok && elementType != kElementFloat) {
        ok = false;
        if (error)
            *error = QStringLiteral("output is not a float tensor");
    }
    if (ok)
        ok = succeeded(api()->GetTensorMutableData(result, &data), error);
    if (ok && count > 0) {
        // data points into result, so the values are copied out before result is released.
        const float *values = static_cast<const float *>(data);
        output->values.assign(values, values + count);
    }
    api()->ReleaseValue(result);
    // On failure the shape may already be filled in, so it is emptied to match the empty values.
    if (!ok)
        output->shape.clear();
    return ok;
}

#else

bool OnnxSession::runtimeAvailable()
{
    return false;
}

OnnxSession::~OnnxSession() = default;

// Nothing to free: open() fails in this build, so the handles stay null.
void OnnxSession::release() {}

bool OnnxSession::open(const QString &, const char *, QString *error)
{
    if (error)
        *error = QStringLiteral("ONNX Runtime is not installed with this build");
    return false;
}

bool OnnxSession::run(const std::vector<const char *> &, std::vector<std::vector<int64_t>> &, const char *,
                      Output *output, QString *error)
{
    // Emptied just as in the build with the runtime, so callers see the same failure state.
    output->shape.clear();
    output->values.clear();
    if (error)
        *error = QStringLiteral("ONNX Runtime is not installed with this build");
    return false;
}

#endif
