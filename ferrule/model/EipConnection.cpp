#include "EipConnection.h"

#include <QCryptographicHash>

#include <tuple>

bool EipElectronicKeying::operator==(const EipElectronicKeying &o) const
{
    auto t = [](const EipElectronicKeying &k) {
        return std::tie(k.mode, k.checkDeviceType, k.deviceType, k.checkVendorId, k.vendorId, k.checkProductCode,
                        k.productCode, k.checkMajorRevision, k.majorRevision, k.checkMinorRevision, k.minorRevision);
    };
    return t(*this) == t(o);
}

std::unique_ptr<EipEdsParam> eipCloneParam(const std::unique_ptr<EipEdsParam> &p)
{
    return p ? std::make_unique<EipEdsParam>(*p) : nullptr;
}

bool eipParamEqual(const EipEdsParam &a, const EipEdsParam &b)
{
    auto t = [](const EipEdsParam &p) {
        return std::tie(p.Reserved, p.LinkPathSize, p.LinkPath, p.Descriptor, p.DataSizeRaw, p.Name, p.Units,
                        p.HelpString, p.SizeBytes, p.DefaultValue, p.DataType, p.MinValue, p.MaxValue,
                        p.ScalingMultiplier, p.ScalingDivider, p.ScalingBase, p.ScalingOffset, p.MultiplierLink,
                        p.DivisorLink, p.BaseLink, p.OffsetLink, p.DecimalPlaces);
    };
    return t(a) == t(b);
}

static bool sameParam(const std::unique_ptr<EipEdsParam> &a, const std::unique_ptr<EipEdsParam> &b)
{
    if (!a || !b)
        return !a && !b;
    return eipParamEqual(*a, *b);
}

EipConnection::EipConnection(const EipConnection &o)
    : elementId(o.elementId), o2tAsmAiRowIds(o.o2tAsmAiRowIds), t2oAsmAiRowIds(o.t2oAsmAiRowIds), name(o.name),
      path(o.path), timeoutTicks(o.timeoutTicks), connectionTimeoutMultiplier(o.connectionTimeoutMultiplier),
      o2tConnectionKey(o.o2tConnectionKey), t2oConnectionKey(o.t2oConnectionKey),
      o2tAssembly(eipCloneParam(o.o2tAssembly)), t2oAssembly(eipCloneParam(o.t2oAssembly)), wordsOnly(o.wordsOnly),
      o2tRpiParam(eipCloneParam(o.o2tRpiParam)), o2tSizeParam(eipCloneParam(o.o2tSizeParam)),
      t2oRpiParam(eipCloneParam(o.t2oRpiParam)), t2oSizeParam(eipCloneParam(o.t2oSizeParam)),
      proxyConfigParam(eipCloneParam(o.proxyConfigParam)), targetConfigParam(eipCloneParam(o.targetConfigParam)),
      o2tRpiUs(o.o2tRpiUs), t2oRpiUs(o.t2oRpiUs), o2tSize(o.o2tSize), t2oSize(o.t2oSize),
      targetConfigSize(o.targetConfigSize), proxyConfigSize(o.proxyConfigSize)
{
}

EipConnection::EipConnection(EipConnection &&o) noexcept
{
    swap(o);
    // The source keeps its plain fields but gives up ids and parameters.
    o.elementId = elementId;
    o.name = name;
    o.path = path;
    o.timeoutTicks = timeoutTicks;
    o.connectionTimeoutMultiplier = connectionTimeoutMultiplier;
    o.o2tConnectionKey = o2tConnectionKey;
    o.t2oConnectionKey = t2oConnectionKey;
    o.wordsOnly = wordsOnly;
    o.o2tRpiUs = o2tRpiUs;
    o.t2oRpiUs = t2oRpiUs;
    o.o2tSize = o2tSize;
    o.t2oSize = t2oSize;
    o.targetConfigSize = targetConfigSize;
    o.proxyConfigSize = proxyConfigSize;
}

EipConnection &EipConnection::operator=(const EipConnection &other)
{
    if (this != &other) {
        EipConnection copy(other);
        swap(copy);
    }
    return *this;
}

EipConnection &EipConnection::operator=(EipConnection &&other) noexcept
{
    if (this != &other) {
        EipConnection taken(std::move(other));
        swap(taken);
    }
    return *this;
}

void EipConnection::swap(EipConnection &o) noexcept
{
    using std::swap;
    swap(elementId, o.elementId);
    swap(o2tAsmAiRowIds, o.o2tAsmAiRowIds);
    swap(t2oAsmAiRowIds, o.t2oAsmAiRowIds);
    swap(name, o.name);
    swap(path, o.path);
    swap(timeoutTicks, o.timeoutTicks);
    swap(connectionTimeoutMultiplier, o.connectionTimeoutMultiplier);
    swap(o2tConnectionKey, o.o2tConnectionKey);
    swap(t2oConnectionKey, o.t2oConnectionKey);
    swap(o2tAssembly, o.o2tAssembly);
    swap(t2oAssembly, o.t2oAssembly);
    swap(wordsOnly, o.wordsOnly);
    swap(o2tRpiParam, o.o2tRpiParam);
    swap(o2tSizeParam, o.o2tSizeParam);
    swap(t2oRpiParam, o.t2oRpiParam);
    swap(t2oSizeParam, o.t2oSizeParam);
    swap(proxyConfigParam, o.proxyConfigParam);
    swap(targetConfigParam, o.targetConfigParam);
    swap(o2tRpiUs, o.o2tRpiUs);
    swap(t2oRpiUs, o.t2oRpiUs);
    swap(o2tSize, o.o2tSize);
    swap(t2oSize, o.t2oSize);
    swap(targetConfigSize, o.targetConfigSize);
    swap(proxyConfigSize, o.proxyConfigSize);
}

static quint32 rpiOf(int override, const std::unique_ptr<EipEdsParam> &param)
{
    if (override >= 0)
        return quint32(override);
    if (!param)
        return 0;
    const QString t = param->DefaultValue.trimmed();
    if (t.isEmpty())
        return 0;
    for (QChar c : t) {
        if (!c.isDigit())
            return 0;
    }
    bool ok = false;
    const quint64 v = t.toULongLong(&ok, 10);
    if (!ok)
        return 4294967295u; // all digits, too long for 64 bits
    return v > 4294967295ull ? 4294967295u : quint32(v);
}

static int sizeOf(int override, const std::unique_ptr<EipEdsParam> &param)
{
    return override >= 0 ? override : EipEdsParam::effectiveValue(param.get());
}

quint32 EipConnection::effectiveO2tRpi() const { return rpiOf(o2tRpiUs, o2tRpiParam); }
quint32 EipConnection::effectiveT2oRpi() const { return rpiOf(t2oRpiUs, t2oRpiParam); }
int EipConnection::effectiveO2tSize() const { return sizeOf(o2tSize, o2tSizeParam); }
int EipConnection::effectiveT2oSize() const { return sizeOf(t2oSize, t2oSizeParam); }
int EipConnection::effectiveTargetConfigSize() const { return sizeOf(targetConfigSize, targetConfigParam); }
int EipConnection::effectiveProxyConfigSize() const { return sizeOf(proxyConfigSize, proxyConfigParam); }

bool EipConnection::operator==(const EipConnection &o) const
{
    return elementId == o.elementId && o2tAsmAiRowIds == o.o2tAsmAiRowIds && t2oAsmAiRowIds == o.t2oAsmAiRowIds
        && name == o.name && path == o.path && timeoutTicks == o.timeoutTicks
        && connectionTimeoutMultiplier == o.connectionTimeoutMultiplier && o2tConnectionKey == o.o2tConnectionKey
        && t2oConnectionKey == o.t2oConnectionKey && sameParam(o2tAssembly, o.o2tAssembly)
        && sameParam(t2oAssembly, o.t2oAssembly) && wordsOnly == o.wordsOnly
        && sameParam(o2tRpiParam, o.o2tRpiParam) && sameParam(o2tSizeParam, o.o2tSizeParam)
        && sameParam(t2oRpiParam, o.t2oRpiParam) && sameParam(t2oSizeParam, o.t2oSizeParam)
        && sameParam(proxyConfigParam, o.proxyConfigParam) && sameParam(targetConfigParam, o.targetConfigParam)
        && o2tRpiUs == o.o2tRpiUs && t2oRpiUs == o.t2oRpiUs && o2tSize == o.o2tSize && t2oSize == o.t2oSize
        && targetConfigSize == o.targetConfigSize && proxyConfigSize == o.proxyConfigSize;
}

QString eipConnectionTemplateId(const EipConnection &c, int index)
{
    const QStringList parts{QString::number(index),
                            c.name,
                            c.path,
                            QString::number(c.o2tConnectionKey),
                            QString::number(c.t2oConnectionKey),
                            QString::number(c.effectiveO2tSize()),
                            QString::number(c.effectiveT2oSize())};
    const QByteArray digest =
        QCryptographicHash::hash(parts.join('\n').toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("eip-connection-template:%1").arg(QString::fromLatin1(digest.left(20)));
}

static quint32 withConnectionType(quint32 word, int type, int shift)
{
    const quint32 bit = type == 1 ? 0x4u : type == 2 ? 0x2u : 0x1u;
    return (word & ~(quint32(0x7) << shift)) | (bit << shift);
}

quint32 eipSetO2TConnectionType(quint32 word, int type) { return withConnectionType(word, type, 16); }
quint32 eipSetT2OConnectionType(quint32 word, int type) { return withConnectionType(word, type, 20); }

static int connectionTypeOf(quint32 word, int shift)
{
    const quint32 bits = (word >> shift) & 0xF;
    if (bits & 0x4)
        return 1;
    if (bits & 0x2)
        return 2;
    return (bits & 0x1) ? 1 : 0;
}

int eipO2tConnectionTypeOf(quint32 parametersWord) { return connectionTypeOf(parametersWord, 16); }
int eipT2oConnectionTypeOf(quint32 parametersWord) { return connectionTypeOf(parametersWord, 20); }
int eipO2tConnectionType(const EipConnection &c) { return eipO2tConnectionTypeOf(c.t2oConnectionKey); }
int eipT2oConnectionType(const EipConnection &c) { return eipT2oConnectionTypeOf(c.t2oConnectionKey); }
