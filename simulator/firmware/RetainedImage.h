#pragma once

#include <QByteArray>
#include <QString>

struct VmContext;
class ProgramVariable;

// The retained memory of one simulated PLC: the run flag and the values of
// the variables marked retained, kept in a file of the instance folder so
// that they survive a restart of the instance.
class RetainedImage
{
public:
    static constexpr int kCapacity = 8192;
    static constexpr char kFileName[] = "RETAIN";

    RetainedImage();

    // Reads the image file of the calling thread's file root; a missing or
    // damaged file leaves the image invalid.
    void load();
    // Writes the image file; false when it cannot be written. The first
    // failure and the first success after failures are logged and put in the
    // diagnosis buffer.
    [[nodiscard]] bool persist();

    bool isValid() const { return m_valid; }
    quint32 bytesInUse() const { return m_bytesInUse; }
    const QByteArray &bytes() const { return m_image; }

    // Places every retained variable; 0 on overflow.
    quint32 assignStorage(VmContext &ctx);
    void save(VmContext &ctx);
    void restore(VmContext &ctx);
    // The first state: the stored run flag when the image is valid, else Stop.
    void initialRunState(VmContext &ctx);

private:
    QByteArray layoutSignature(VmContext &ctx) const;
    void noteKept(bool kept, const QString &error);

    QByteArray m_image;
    QByteArray m_signature;
    quint32 m_bytesInUse = 0;
    bool m_valid = false;
    bool m_loadedValues = false;
    bool m_notKept = false;
    QByteArray m_loadedSignature;
};
