#pragma once

#include <cstdint>

// The numbers of the Modbus application protocol that every end of the suite
// speaks: function and exception codes and the limits of one request.
namespace ModbusWire {

enum class Function : uint8_t {
    ReadCoils = 0x01,
    ReadDiscreteInputs = 0x02,
    ReadHoldingRegisters = 0x03,
    ReadInputRegisters = 0x04,
    WriteSingleCoil = 0x05,
    WriteSingleRegister = 0x06,
    ReadExceptionStatus = 0x07,
    WriteMultipleCoils = 0x0F,
    WriteMultipleRegisters = 0x10,
    ReportServerId = 0x11,
    MaskWriteRegister = 0x16,
    ReadWriteMultipleRegisters = 0x17,
};

enum class Exception : uint8_t {
    IllegalFunction = 0x01,
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,
    ServerDeviceFailure = 0x04,
    Acknowledge = 0x05,
    ServerDeviceBusy = 0x06,
    NegativeAcknowledge = 0x07,
    MemoryParityError = 0x08,
    GatewayPathUnavailable = 0x0A,
    GatewayTargetFailedToRespond = 0x0B,
};

constexpr uint8_t code(Function f) { return uint8_t(f); }
constexpr uint8_t code(Exception e) { return uint8_t(e); }

// Set in the function code of an exception response.
constexpr uint8_t kExceptionFlag = 0x80;

// Quantities of one request: the largest that fit a 253-byte PDU.
constexpr int kMaxReadBits = 2000;
constexpr int kMaxWriteBits = 1968;
constexpr int kMaxReadRegisters = 125;
constexpr int kMaxWriteRegisters = 123;
// The write part of a read/write request; its read part is kMaxReadRegisters.
constexpr int kMaxReadWriteWriteRegisters = 121;

// Addresses of one table run from 0 to 65535.
constexpr int kAddressSpace = 0x10000;

constexpr uint16_t kCoilOn = 0xFF00;
constexpr uint16_t kCoilOff = 0x0000;

// Frame sizes: the PDU alone, an RTU frame (station, PDU, CRC) and a TCP frame (MBAP header, PDU).
constexpr int kMaxPdu = 253;
constexpr int kRtuChecksumSize = 2;
constexpr int kMaxRtuAdu = 1 + kMaxPdu + kRtuChecksumSize;
constexpr int kMbapSize = 7;
constexpr int kMaxTcpAdu = kMbapSize + kMaxPdu;

constexpr int bitBytes(int bits) { return (bits + 7) / 8; }

} // namespace ModbusWire
