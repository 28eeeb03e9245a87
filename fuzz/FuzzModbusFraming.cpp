// A byte stream as a Modbus TCP client sends it to the panel's slave, cut into
// arbitrary reads: the MBAP framer takes frame after frame off the buffer and
// every PDU it gives lies within the frame; the RTU check over the same bytes.
#include "FuzzSupport.h"

#include <services/modbus_slave/ModbusFraming.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is the size of each read the socket gives.
    const size_t step = size_t(data[0] % 64) + 1;
    const QByteArray stream = fuzzBytes(data + 1, size - 1);
    (void)Hmi::modbusCrcOk(stream);
    QByteArray buffer;
    for (int at = 0; at < stream.size(); at += int(step)) {
        buffer += stream.mid(at, int(step));
        while (true) {
            const int before = buffer.size();
            quint16 transaction = 0;
            quint8 unit = 0;
            QByteArray pdu;
            QString error;
            const int taken = Hmi::modbusPullTcp(&buffer, &transaction, &unit, &pdu, &error);
            if (taken == 0)
                break;
            if (taken < 0) {
                if (!buffer.isEmpty() || error.isEmpty())
                    fuzzFail("a refused header that keeps its bytes or gives no reason");
                break;
            }
            // 253: the largest PDU of the protocol.
            if (pdu.size() + 7 > before - buffer.size() || pdu.size() > 253)
                fuzzFail("a PDU larger than its frame");
            if (Hmi::modbusWrapTcp(transaction, unit, pdu).size() != 7 + pdu.size())
                fuzzFail("a wrapped frame of the wrong size");
        }
    }
    return 0;
}
