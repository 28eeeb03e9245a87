/*
 * Answers hardware requests for a controller with nothing attached: outputs are zeroed and the
 * result is false, 0 or kNotServed. Random numbers are the exception and come from Qt's global
 * generator. No state is kept between calls, so a host can override one service without regard to
 * the others.
 */
#include "VmHardware.h"

#include <QRandomGenerator>

#include <cstring>

namespace {
template <typename T>
void clear(T *out)
{
    // A null output is skipped, so a caller may leave out results it does not need.
    if (out)
        *out = 0;
}
} // namespace

int VmHardware::stubNotSupported()
{
    return kNotServed;
}

int VmHardware::setClock(const quint8 *)
{
    return stubZero();
}

quint32 VmHardware::random()
{
    return QRandomGenerator::global()->generate();
}

bool VmHardware::block8020Service(quint16 *out)
{
    clear(out);
    return false;
}

bool VmHardware::block8021Service(quint8 *byte1, quint8 *byte2, quint32 *value1, quint32 *value2)
{
    clear(byte1);
    clear(byte2);
    clear(value1);
    clear(value2);
    return false;
}

bool VmHardware::block801eService(quint8 *flag, quint16 *out, quint32 *value1, quint32 *value2)
{
    clear(flag);
    clear(out);
    clear(value1);
    clear(value2);
    return false;
}

void VmHardware::block8200Service(quint16 *out, quint8 *flag1, quint8 *flag2, quint8 *flag3, quint16 *status)
{
    clear(out);
    clear(flag1);
    clear(flag2);
    clear(flag3);
    clear(status);
}

void VmHardware::clearOutputs(void *const *outputs, const int *sizes, int count)
{
    if (!outputs || !sizes)
        return;
    for (int i = 0; i < count; ++i) {
        // Testing the size also keeps a negative one from turning into a huge count in the cast.
        if (outputs[i] && sizes[i] > 0)
            std::memset(outputs[i], 0, static_cast<std::size_t>(sizes[i]));
    }
}

int VmHardware::requestStart(quint32 *requestHandle)
{
    clear(requestHandle);
    return kNotServed;
}

int VmHardware::requestPoll(quint32 *outValue)
{
    clear(outValue);
    return 0;
}
