#pragma once

#include "EipEdsParam.h"

#include <eip-scan-section/EipConnectionParameters.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct EipElectronicKeying
{
    int mode = 1; // 1 strict, 0 compatible
    bool checkDeviceType = false;
    QString deviceType;
    bool checkVendorId = false;
    QString vendorId;
    bool checkProductCode = false;
    QString productCode;
    bool checkMajorRevision = false;
    QString majorRevision;
    bool checkMinorRevision = false;
    QString minorRevision;

    bool operator==(const EipElectronicKeying &o) const;
};

// One CIP I/O connection of a device; owns copies of its EDS parameters.
class EipConnection
{
public:
    EipConnection() = default;
    EipConnection(const EipConnection &other);
    EipConnection(EipConnection &&other) noexcept;
    EipConnection &operator=(const EipConnection &other);
    EipConnection &operator=(EipConnection &&other) noexcept;
    ~EipConnection() = default;

    void swap(EipConnection &other) noexcept;

    QString elementId;
    QStringList o2tAsmAiRowIds;
    QStringList t2oAsmAiRowIds;
    QString name;
    QString path;
    quint8 timeoutTicks = 4;
    quint8 connectionTimeoutMultiplier = 1;
    quint32 o2tConnectionKey = 0;
    quint32 t2oConnectionKey = 0;
    std::unique_ptr<EipEdsParam> o2tAssembly;
    std::unique_ptr<EipEdsParam> t2oAssembly;
    bool wordsOnly = false;
    std::unique_ptr<EipEdsParam> o2tRpiParam;
    std::unique_ptr<EipEdsParam> o2tSizeParam;
    std::unique_ptr<EipEdsParam> t2oRpiParam;
    std::unique_ptr<EipEdsParam> t2oSizeParam;
    std::unique_ptr<EipEdsParam> proxyConfigParam;
    std::unique_ptr<EipEdsParam> targetConfigParam;
    int o2tRpiUs = -1;
    int t2oRpiUs = -1;
    int o2tSize = -1;
    int t2oSize = -1;
    int targetConfigSize = -1;
    int proxyConfigSize = -1;

    quint32 effectiveO2tRpi() const;
    quint32 effectiveT2oRpi() const;
    int effectiveO2tSize() const;
    int effectiveT2oSize() const;
    int effectiveTargetConfigSize() const;
    int effectiveProxyConfigSize() const;

    // Field-wise equality, parameters compared by content.
    bool operator==(const EipConnection &o) const;
    bool operator!=(const EipConnection &o) const { return !(*this == o); }
};

std::unique_ptr<EipEdsParam> eipCloneParam(const std::unique_ptr<EipEdsParam> &p);
bool eipParamEqual(const EipEdsParam &a, const EipEdsParam &b);

// "eip-connection-template:" and 20 hex digits of a digest of the template's identity.
QString eipConnectionTemplateId(const EipConnection &connection, int index);

// The connection type of one direction in the parameters word.
quint32 eipSetO2TConnectionType(quint32 word, int type);
// The connection type code of one direction of a parameters word: 1 point-to-point, 2 multicast, 0 null.
int eipO2tConnectionTypeOf(quint32 parametersWord);
int eipT2oConnectionTypeOf(quint32 parametersWord);
int eipO2tConnectionType(const EipConnection &connection);
int eipT2oConnectionType(const EipConnection &connection);
quint32 eipSetT2OConnectionType(quint32 word, int type);
