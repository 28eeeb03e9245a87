#pragma once

#include <firmware/BreakpointEngine.h>
#include <vm/program/InstanceMemory.h>
#include <firmware/MessageStore.h>
#include <firmware/OsLayer.h>
#include <firmware/PlcStateMachine.h>
#include <firmware/ProgramImage.h>
#include <firmware/StoredFiles.h>

#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>

#include <quillon/codewords/CodeWords.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// Stores a device file in the file root `root` with a valid attribute record, as a download does.
inline void storeDeviceFile(const QTemporaryDir &root, const char *name, const QByteArray &content,
                            quint16 flags = StoredFileInfo::FlagDigest)
{
    QFile file(root.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    StoredFileInfo info;
    info.size = quint32(content.size());
    info.flags = flags;
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Md5);
    std::memcpy(info.contentDigest, digest.constData(), 16);
    ASSERT_TRUE(writeStoredFileInfo(name, info));
}

// One simulated PLC on the test thread: its instance context, heap, VM
// context and a temporary instance folder as the file root.
class FirmwareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_instance = std::make_unique<PlcInstanceContext>();
        PlcInstanceContext::setCurrent(m_instance.get());
        fsSetRoot(m_root.path().toUtf8().constData());
        bindDiagnosisBuffer(&m_diagnosis);
        heapInit();
        ctx = std::make_unique<VmContext>(*m_instance, &m_host);
        ctx->breakpointEngine = std::make_unique<BreakpointEngine>();
    }

    void TearDown() override
    {
        releaseProgram(*ctx);
        ctx.reset();
        heapRelease(m_instance->memory);
        PlcInstanceContext::setCurrent(nullptr);
        bindDiagnosisBuffer(nullptr);
        fsSetRoot(nullptr);
    }

    void storeFile(const char *name, const QByteArray &content, quint16 flags = StoredFileInfo::FlagDigest)
    {
        storeDeviceFile(m_root, name, content, flags);
    }

    static QByteArray codeBytes(const std::vector<quint16> &words)
    {
        QByteArray bytes;
        for (quint16 w : words) {
            bytes.append(char(w & 0xFF));
            bytes.append(char(w >> 8));
        }
        return bytes;
    }

    QString path(const char *name) const { return m_root.filePath(QString::fromUtf8(name)); }
    BreakpointEngine &engine() { return static_cast<BreakpointEngine &>(*ctx->breakpointEngine); }
    QStringList diagnosis() const { return m_diagnosis.lines(); }

    std::unique_ptr<VmContext> ctx;

private:
    QTemporaryDir m_root;
    std::unique_ptr<PlcInstanceContext> m_instance;
    FirmwareHost m_host;
    DiagnosisBuffer m_diagnosis;
};

// Code words of the tests.
namespace Code {
constexpr quint16 END = CodeWord::End, NOP = CodeWord::Nop, LD = CodeWord::Ld, LDI = CodeWord::Ldi,
                  AND = CodeWord::And, OUT = CodeWord::Out, SET = CodeWord::Set;
constexpr quint16 MOV = 0x0028;   // the catalogue's word move
inline quint16 M(int n) { return quint16(CodeWord::BitBaseM + n); }
inline quint16 Y(int n) { return quint16(CodeWord::BitBaseY + n); }
// A two-word operand: kind in the high bytes, value in the low bytes.
inline std::vector<quint16> op(quint16 kind, quint16 value)
{
    return {operandFirstWord(kind, value), operandSecondWord(kind, value)};
}
inline std::vector<quint16> K(qint16 v) { return op(OperandKind::Const16, quint16(v)); }
inline std::vector<quint16> D(int n) { return op(OperandKind::DataWord, quint16(2 * n)); }
inline std::vector<quint16> join(std::initializer_list<std::vector<quint16>> parts)
{
    std::vector<quint16> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace Code
