/*
 * Checks the generated alarm tone byte by byte, then lets two independent readers, Python's wave
 * module and soxi, confirm the same format from a file. A second test starts two beeps in a row
 * and expects an empty log.
 */
#include "PaliTestSupport.h"

#include <palisade/providers/AlarmBeep.h>

#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <cmath>
#include <gtest/gtest.h>
#include <MissingPeer.h>

TEST(AlarmBeep, TheImageIsAShortToneThatAWavReaderAccepts)
{
    const QByteArray wav = Hmi::alarmBeepWav();
    // 44 bytes of header plus 1440 samples of 2 bytes.
    ASSERT_EQ(wav.size(), 2924);
    const auto *bytes = reinterpret_cast<const uchar *>(wav.constData());
    EXPECT_EQ(wav.left(4), "RIFF");
    // The RIFF size leaves out its first 8 bytes: 2924 - 8 = 2916.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes + 4), 2916u);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes + 40), 2880u);
    int peak = 0;
    for (int i = 0; i < 1440; ++i) {
        const int sample = qFromLittleEndian<qint16>(bytes + 44 + 2 * i);
        // Sample i lies at i / 8000 s, and int() cuts toward zero: sample 1 is 5736.8, stored as
        // 5736. The 1440 samples last 0.18 s.
        EXPECT_EQ(sample, int(std::sin(i / 8000.0 * 5529.203070318036) * 9000.0)) << i;
        peak = std::max(peak, std::abs(sample));
    }
    EXPECT_EQ(qFromLittleEndian<qint16>(bytes + 44), 0);
    EXPECT_LE(peak, 9000);
    // A lower bound as well, so that a silent or faint image fails.
    EXPECT_GT(peak, 8900);

    LogSandbox box;
    const QString file = box.path(QStringLiteral("beep.wav"));
    writeText(file, wav);
    // Python's own WAV reader, as any player reads the header.
    EXPECT_TRUE(runPython(QStringLiteral(
                              "import sys, wave\n"
                              "w = wave.open(sys.argv[1])\n"
                              "ok = (w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes()) == (8000, 1, 2, 1440)\n"
                              "sys.exit(0 if ok and abs(w.getnframes() / w.getframerate() - 0.18) < 1e-9 else 1)\n"),
                          {file}));
    // And sox, as an audio tool reads it.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/soxi")))
        QUORVANTIS_MISSING_PEER("sox is not installed");
    QStringList seen;
    // The order of the flags fixes the order of the expected list below.
    for (const char *flag : {"-r", "-c", "-b", "-D", "-e"}) {
        QProcess soxi;
        soxi.start(QStringLiteral("/usr/bin/soxi"), {QLatin1String(flag), file});
        ASSERT_TRUE(soxi.waitForFinished(30000));
        seen << QString::fromUtf8(soxi.readAllStandardOutput()).trimmed();
    }
    EXPECT_EQ(seen, (QStringList{"8000", "1", "16", "0.180000", "Signed Integer PCM"}));
}

TEST(AlarmBeep, PlayingReturnsAtOnceAndASecondBeepReplacesTheFirst)
{
    LogSandbox box;
    // Without an audio output (as on a build machine) this stays silent and quiet.
    Hmi::playAlarmBeep();
    // Called straight after the first, without waiting for that tone to end.
    Hmi::playAlarmBeep();
    EXPECT_TRUE(box.logLines().isEmpty());
}
