#pragma once

#include <QByteArray>
#include <QString>

class QHostAddress;
class QNetworkDatagram;

// The ports of the module link. One process-wide record, so that a test can
// move the whole link off the devices' fixed ports.
struct ModuleLinkPorts
{
    quint16 command = 8090;       // TCP: information, parameters, settings, plug transfers
    quint16 firmware = 999;       // TCP: the firmware image stream
    quint16 datagramLocal = 9090; // UDP: the tool's own port
    quint16 datagramModule = 9091;
    quint16 factoryLocal = 8090;  // UDP broadcasts of the factory tool
    quint16 factoryModule = 8091;
    quint16 monitorLocal = 65010;   // UDP: the I/O monitor's polls
    quint16 monitorModule = 65011;
    quint16 modbusMonitorLocal = 65000;   // UDP: the gateway's Modbus communication log
    quint16 modbusMonitorModule = 65001;
    quint16 temperatureCurveLocal = 65020;  // UDP: the temperature controller's curve stream
    quint16 temperatureCurveModule = 65021;
};
ModuleLinkPorts &moduleLinkPorts();

// The fixed texts of the link.
namespace ModuleLinkText {
extern const char *const greeting;
extern const char *const endOfReply;
extern const char *const resetNotice;
extern const char *const sizeMarker;
extern const char *const datagramAck;
} // namespace ModuleLinkText

constexpr quint32 kFirmwareMagic = 0x1357ABCD;
// The longest reply the link takes, on the network and on the serial line.
constexpr int kModuleReplyCap = 1 << 20;

// "[VoRuze][Prm] <text>" to the debug output and the debugger channel.
void logPrm(const QString &text);
// The bytes of `bytes` as lower-case hexadecimal pairs separated by blanks.
QString hexBytes(const QByteArray &bytes);
// The two's complement of the 16-bit sum of the bytes: the check of serial frames.
quint16 byteSumComplement(const QByteArray &bytes);
void appendBigEndian32(QByteArray &out, quint32 value);
// An address text of a coupler: ':' read as '.'.
QString linkAddress(const QString &text);
// Whether a datagram came from the module's own port: the link's replies are
// taken from nobody else.
bool isFromModule(const QNetworkDatagram &datagram, const QHostAddress &module, quint16 modulePort);
// Magic, length and the check that makes the byte sum 0, little-endian.
QByteArray firmwareHeaderFor(const QByteArray &image);
