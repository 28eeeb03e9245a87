#pragma once

// The access protection record "ACCINFO": password digests and protection
// flags, kept in the VmContext's accessInfo bytes.

#include <foundation/link/LinkProtocol.h>

#include <QtGlobal>

#include <array>

using AccessRecord = std::array<quint8, 52>;

namespace AccessFlags {
constexpr quint16 LevelMask = 0x0003;
constexpr quint16 ControlProtected = 0x0004;
constexpr quint16 ClearProtected = 0x0010;
constexpr quint16 FactoryResetProtected = 0x0080;
constexpr quint16 Loaded = 0x8000;
} // namespace AccessFlags

// Link result codes of the access checks.
namespace AccessResult {
constexpr int Ok = Link::ResultOk;
constexpr int NotLoaded = Link::ResultSecurityError;
constexpr int ControlDenied = Link::ResultControlDenied;
constexpr int WriteDenied = Link::ResultWriteDenied;
constexpr int ReadDenied = Link::ResultReadDenied;
} // namespace AccessResult

// 0 loaded, 1 no attribute file "ACCINFO.att", 2 invalid; the record changes
// only when loaded.
int loadAccessInfo(AccessRecord &record);
// Start-up: no record runs unprotected; a record that does not verify fails
// closed (not loaded), so every protected operation is refused.
void loadAccessInfoAtStart(AccessRecord &record);

quint16 accessFlags(const AccessRecord &record);
void setAccessFlags(AccessRecord &record, quint16 flags);
bool accessLoaded(const AccessRecord &record);

int checkRunStop(const AccessRecord &record, const quint8 *digest);
int checkClock(const AccessRecord &record, const quint8 *digest);
int checkClearProgram(const AccessRecord &record, const quint8 *digest);
int checkClearMemory(const AccessRecord &record, const quint8 *digest);
int checkLoadedOnly(const AccessRecord &record);
int checkFactoryReset(const AccessRecord &record, const quint8 *digest);
// Every download while a level is set, new names included.
int checkDownload(const AccessRecord &record, const quint8 *digest);
int checkUpload(const AccessRecord &record, const quint8 *digest);
