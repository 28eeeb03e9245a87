/*
 * Builds a short sine tone as a WAV image in memory and plays it without blocking. playAlarmBeep
 * builds the image, strips its header and feeds the bare samples to the audio output, all kept in
 * one static player until the next beep.
 */
#include "AlarmBeep.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QBuffer>

#include <cmath>
#include <memory>

namespace Hmi {

namespace {

// Low byte first, as WAV wants it: 8000 (0x1F40) in four bytes becomes 40 1F 00 00.
void appendLe(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// The image being played and its player: replaced by the next beep, kept
// until then so the memory stays valid while the device reads it.
struct BeepPlayer
{
    QByteArray image;
    std::unique_ptr<QAudioOutput> output;
    std::unique_ptr<QBuffer> buffer;
};

BeepPlayer &player()
{
    static BeepPlayer instance;
    return instance;
}

} // namespace

QByteArray alarmBeepWav()
{
    constexpr int kSamples = 1440;
    constexpr quint32 kDataSize = kSamples * 2;
    QByteArray samples;
    samples.reserve(int(kDataSize));
    for (int i = 0; i < kSamples; ++i) {
        // The factor is 2 pi times 880. Going through qint16 and quint16 keeps the bit pattern of
        // negative samples: -1 is written as FF FF.
        const double value = std::sin(i / 8000.0 * 5529.203070318036) * 9000.0;
        appendLe(samples, quint32(quint16(qint16(value))), 2);
    }
    QByteArray wav;
    wav.reserve(int(kDataSize) + 44);
    wav.append("RIFF");
    // Counts everything after this field: 36 header bytes plus 2880 of samples, 2916.
    appendLe(wav, kDataSize + 36, 4);
    wav.append("WAVE");
    wav.append("fmt ");
    appendLe(wav, 16, 4);
    appendLe(wav, 1, 2);
    appendLe(wav, 1, 2);
    appendLe(wav, 8000, 4);
    appendLe(wav, 16000, 4);
    appendLe(wav, 2, 2);
    appendLe(wav, 16, 2);
    wav.append("data");
    appendLe(wav, kDataSize, 4);
    wav.append(samples);
    return wav;
}

void playAlarmBeep()
{
    BeepPlayer &p = player();
    // The output goes before the buffer it reads from.
    if (p.output)
        p.output->stop();
    p.output.reset();
    p.buffer.reset();
    p.image = alarmBeepWav();
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    if (!device.isFormatSupported(format))
        return;
    p.buffer = std::make_unique<QBuffer>();
    // Skips the 44 header bytes; the device takes raw samples.
    p.buffer->setData(p.image.mid(44));
    if (!p.buffer->open(QIODevice::ReadOnly))
        return;
    p.output = std::make_unique<QAudioOutput>(device, format);
    p.output->start(p.buffer.get());
}

} // namespace Hmi
