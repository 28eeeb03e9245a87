#include "FirmwareFixture.h"

#include "ConfigLoader.h"
#include "LinkBytes.h"
#include "PlcFileTransfer.h"
#include "PlcLinkHandler.h"
#include "RetainedImage.h"

#include <vector>

namespace {

QByteArray be16(quint16 v) { return QByteArray(1, char(v >> 8)) + char(v); }
QByteArray be32(quint32 v) { return be16(quint16(v >> 16)) + be16(quint16(v)); }

// A request as the link port hands it over: command, length field, payload.
QByteArray request(quint16 command, const QByteArray &payload)
{
    return be16(command) + be32(quint32(payload.size())) + payload;
}

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every request cut at every length, and with every byte set to 0xFF, is
// answered or refused; the writes it leaves are applied at the next step.
TEST_F(FirmwareTest, MalformedLinkRequestsAreRefusedWithoutHarm)
{
    storeFile("ProgCfg", fixture("ProgCfg.xml"));
    ConfigLoader loader(ctx.get());
    ASSERT_TRUE(loader.parsingProgramConfig());
    PlcLinkHandler link(*ctx);
    PlcFileTransfer files(ctx->accessInfo);
    setAccessFlags(ctx->accessInfo, AccessFlags::Loaded);

    const QByteArray breakpoint = be32(1) + be16(7) + be32(0) + be32(1) + QByteArray(1, '\1') + be32(4)
                                  + be32(0) + QByteArray(1, '\0') + be32(0) + be32(0) + QByteArray(2, '\0');
    const std::vector<QByteArray> classOne = {
        request(0x01, be16(0x0016) + QByteArray(16, '\0')),
        request(0x02, {}),
        request(0x05, {}),
        request(0x10, be16(2) + be16(1) + be16(1) + be16(1) + be16(4352) + be16(2048) + be16(1) + be16(0x13)
                          + be32(0) + be16(8) + be32(4352) + be16(1) + be16(1)),
        request(0x11, {}),
        request(0x13, be16(3) + be16(1) + be32(1) + be32(4352) + QByteArray(1, '\1') + be16(17) + be32(4)
                          + be32(6144) + QByteArray("abc", 4) + be16(0xFFFD) + be32(12) + be32(6144 * 8)
                          + QByteArray(3, '\x5A')),
        request(0x14, be16(3) + QByteArray(1, '\1') + QByteArray(1, '\1') + be16(4352) + QByteArray(1, '\x13')
                          + QByteArray(1, '\x08') + be16(4352) + QByteArray(1, '\x06') + QByteArray(1, '\1')
                          + be16(6144)),
        request(0x15, be16(1) + be16(1) + be16(0) + be16(2) + QByteArray("\1\2", 2)),
        request(0x20, be32(1) + breakpoint),
        request(0x21, {}),
        request(0x22, be32(2) + be32(4) + be32(6)),
        request(0x23, {}),
        request(0x24, {}),
        request(0x40, {}),
        request(0x41, QByteArray(22, '\0')),
    };
    QByteArray info(72, '\0');
    info[52] = 0x02;
    const std::vector<QByteArray> fileRequests = {
        request(0x21, info + "ROBUST" + '\0'),
        request(0x22, "chunk"),
        request(0x24, {}),
        request(0x31, info + "ProgCfg" + '\0'),
        request(0x32, be32(64)),
        request(0x34, {}),
    };

    std::vector<quint8> buffer(kLinkReplyCapacity + 8);
    auto run = [&buffer](const QByteArray &bytes, auto &&dispatch) {
        std::fill(buffer.begin(), buffer.end(), quint8(0));
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        const int n = dispatch(buffer.data(), quint32(bytes.size()));
        EXPECT_LE(n, int(kLinkReplyCapacity));
    };
    auto variants = [](const QByteArray &good) {
        std::vector<QByteArray> out;
        for (int cut = 0; cut < good.size(); ++cut)
            out.push_back(good.left(cut));
        for (int at = 0; at < good.size(); ++at) {
            QByteArray changed = good;
            changed[at] = '\xFF';
            out.push_back(changed);
        }
        return out;
    };
    for (const QByteArray &good : classOne) {
        for (const QByteArray &bad : variants(good)) {
            run(bad, [&link](quint8 *c, quint32 n) { return link.dispatch(c, n); });
            link.applyPendingWrites();
        }
    }
    for (const QByteArray &good : fileRequests) {
        for (const QByteArray &bad : variants(good))
            run(bad, [&files](quint8 *c, quint32 n) { return files.dispatch(c, n); });
    }
    engine().clearAll();
    SUCCEED();
}

TEST_F(FirmwareTest, TruncatedProgramConfigurationsNeverCrashTheLoad)
{
    const QByteArray full = fixture("ProgCfg.xml");
    ASSERT_FALSE(full.isEmpty());
    ConfigLoader loader(ctx.get());
    RetainedImage retained;
    loader.retained = &retained;
    int loaded = 0;
    for (int cut = 0; cut <= full.size(); cut += 7) {
        storeFile("ProgCfg", full.left(cut));
        loaded += loader.parsingProgramConfig() ? 1 : 0;
    }
    storeFile("ProgCfg", full);
    EXPECT_TRUE(loader.parsingProgramConfig());
    EXPECT_LE(loaded, 2);  // only a cut at the very end leaves a complete document
}
