#pragma once

#include <QString>

namespace Hmi {

// Why a TLS connection to the broker is refused, in words: the CA file is missing, the broker's
// certificate is for another host name or signed by a CA the file does not hold. Found by a
// handshake of its own with the same checks (the MQTT library reports only that the connect
// failed). Empty when the handshake passes or the broker cannot be reached at all.
QString mqttTlsFailure(const QString &host, int port, const QString &caFile, int timeoutMs);

} // namespace Hmi
