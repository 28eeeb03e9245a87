#pragma once

#include "PeerExchangeConfig.h"
#include "StoredFiles.h"

#include <vm/core/VmContext.h>

#include <QByteArray>
#include <QVector>

class LocalBusConfig;
class RetainedImage;
struct FbDefinition;
struct FbInstance;

// A communication module that takes a configuration section.
class ConfigSectionModule
{
public:
    virtual ~ConfigSectionModule() = default;
    virtual bool load(const char *sectionName) = 0;
    virtual void stop() = 0;
};

// Loads the downloaded program configuration "ProgCfg" in six passes: the
// sections it lists, MAIN variables, FB types, FC groups, instance nodes and
// the peer exchange share. Built for one load and dropped afterwards.
class ConfigLoader
{
public:
    explicit ConfigLoader(VmContext *context) : m_context(context) {}

    LocalBusConfig *localBus = nullptr;
    ConfigSectionModule *modbusTcpMaster = nullptr;
    ConfigSectionModule *modbusRtuMaster = nullptr;
    ConfigSectionModule *modbusTcpSlave = nullptr;
    ConfigSectionModule *modbusRtuSlave = nullptr;
    ConfigSectionModule *eipScanner = nullptr;
    VmStateListener eipListener = nullptr;
    VmStateListener tcpMasterListener = nullptr;
    VmStateListener rtuMasterListener = nullptr;
    RetainedImage *retained = nullptr;
    PeerExchangeRuntime *peerExchange = nullptr;
    PsConfigRecord *peerRecord = nullptr;

    bool parsingProgramConfig();
    // The record of the file the last parse read, as it was verified.
    const StoredFileInfo &loadedFile() const { return m_info; }
    bool runPass(int pass, bool *rootFound);
    void parseConfigSection(const QByteArray &name, quint32 *flags);

private:
    friend struct ConfigPassState;

    VmContext *m_context;
    StoredFileInfo m_info;
};

void resetConfiguredSections(VmContext &ctx);

namespace SectionFlag {
constexpr quint32 MbMaster = 0x04;
constexpr quint32 MtMaster = 0x08;
constexpr quint32 MbSlave = 0x10;
constexpr quint32 MtSlave = 0x20;
constexpr quint32 EipScan = 0x40;
} // namespace SectionFlag
