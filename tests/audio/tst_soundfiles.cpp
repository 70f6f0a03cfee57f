// The ring and key sounds made at build time, and where the phone looks for them.
#include "audio/SoundFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// The format and samples of one file; channels, rate and bits stay 0 and samples stay empty when
// the file is not read.
struct Wave
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QList<double> samples; // -1 to 1
};

// A plain reader of RIFF WAVE files with 16-bit PCM; an empty Wave for anything else.
Wave readWave(const QString& name)
{
    // Names are looked up in the sound folder the build passes in as QUARN_SOUND_DIR, so the test
    // checks the files the build made.
    QFile file(QDir(QStringLiteral(QUARN_SOUND_DIR)).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // A RIFF WAVE file begins with "RIFF", a 4-byte size and "WAVE"; its chunks start at byte 12.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    Wave wave;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    // Each chunk is a 4-byte id, a 4-byte little-endian body size and the body; the walk stops
    // when fewer than 8 bytes are left for another chunk header.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than the file holds makes the whole file unreadable, not
        // just that chunk.
        if (body + size > bytes.size())
            return {};
        // Format tag 1 is plain PCM; channels sit 2 bytes into the body, the rate at 4 and the
        // bits per sample at 14.
        if (id == "fmt " && size >= 16 && u16(body) == 1) {
            wave.channels = u16(body + 2);
            wave.rate = static_cast<int>(u32(body + 4));
            wave.bits = u16(body + 14);
        } else if (id == "data" && wave.bits == 16) {
            // Samples are read only if a 16-bit fmt chunk came before the data chunk. Each pair of
            // bytes is one sample, scaled so that -32768 becomes -1; an odd last byte is dropped.
            for (qsizetype i = 0; i + 1 < size; i += 2)
                wave.samples << qFromLittleEndian<qint16>(bytes.constData() + body + i) / 32768.0;
        }
        // Chunk bodies are padded to an even length, so a 5-byte body moves the walk 6 bytes on.
        at = body + size + (size & 1);
    }
    return wave;
}

// The power of one frequency in the samples (Goertzel).
double power(const QList<double>& samples, int rate, double frequency)
{
    // For 2000 Hz at 8000 samples a second the coefficient is 2·cos(π/2) = 0.
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double previous = 0, beforePrevious = 0;
    for (double sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The squared magnitude at the frequency; it grows with the square of the sample count, so it
    // only compares frequencies over the same samples.
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// The part of the samples' energy that lies at one frequency: 1 for a pure tone of it.
double share(const QList<double>& samples, int rate, double frequency)
{
    double energy = 0;
    for (double sample : samples)
        energy += sample * sample;
    // A pure tone of amplitude A over N samples gives a power of about (A·N/2)² and an energy of
    // A²·N/2, so 2·power / (energy·N) is 1. Silence gives 0, not a division by zero.
    return energy > 0 ? 2 * power(samples, rate, frequency) / (energy * static_cast<double>(samples.size()))
                      : 0;
}

// The strongest frequency between 300 and 3400 Hz, to 10 Hz.
int loudestFrequency(const QList<double>& samples, int rate)
{
    // Every power is at least 0 and so beats -1: silence returns 300. On a tie the lower frequency
    // stays.
    int loudest = 0;
    double most = -1;
    for (int frequency = 300; frequency <= 3400; frequency += 10) {
        const double found = power(samples, rate, frequency);
        if (found > most) {
            most = found;
            loudest = frequency;
        }
    }
    return loudest;
}

// The first four are the keypad's row tones, the last three its column tones.
const QList<int> KeyFrequencies{697, 770, 852, 941, 1209, 1336, 1477};

} // namespace

class SoundFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysHaveTheirDualTone_data();
    void keysHaveTheirDualTone();
    void ringIsAWarbledDoubleBurst();
    void progressTonesHaveTheirCadence_data();
    void progressTonesHaveTheirCadence();
    void soundFolderInBuildAndInstallation();
};

void SoundFilesTest::keysHaveTheirDualTone_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // Row r takes tone r and column c takes tone 4 + c: "8" is row 2, column 1, so 852 and 1336
    // Hz.
    const char* keys[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"star", "0", "pound"}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) {
            const QString file = QStringLiteral("Dtmf-%1.wav").arg(QLatin1String(keys[row][column]));
            QTest::newRow(qPrintable(file)) << file << KeyFrequencies[row] << KeyFrequencies[4 + column];
        }
}

void SoundFilesTest::keysHaveTheirDualTone()
{
    QFETCH(QString, file);
    QFETCH(int, low);
    QFETCH(int, high);
    const Wave wave = readWave(file);
    QCOMPARE(wave.channels, 1);
    QVERIFY(wave.rate == 8000 || wave.rate == 16000);
    // A tenth of the rate is 100 ms of samples: 800 at 8000 Hz.
    QVERIFY2(wave.samples.size() >= wave.rate / 10, "a key tone lasts at least 100 ms");
    const double lowPower = power(wave.samples, wave.rate, low);
    const double highPower = power(wave.samples, wave.rate, high);
    for (int other : KeyFrequencies) {
        if (other == low || other == high)
            continue;
        const double otherPower = power(wave.samples, wave.rate, other);
        // Both of the key's tones must each carry over 100 times the power of every other keypad
        // tone.
        QVERIFY2(lowPower > 100 * otherPower && highPower > 100 * otherPower,
                 qPrintable(QString::number(other)));
    }
}

void SoundFilesTest::ringIsAWarbledDoubleBurst()
{
    const Wave ring = readWave(QStringLiteral("ring.wav"));
    QCOMPARE(ring.channels, 1);
    QVERIFY(ring.rate == 8000 || ring.rate == 16000);
    // Both spellings the phone asks for.
    QCOMPARE(readWave(QStringLiteral("Ring.wav")).samples, ring.samples);

    // Sound and silence in 50 ms steps: ring, short pause, ring, long pause until the file starts again.
    const qsizetype step = ring.rate / 20;
    QList<std::pair<bool, double>> runs; // sounding, seconds
    // A step is rate/20 samples, 400 at 8000 Hz; a last partial step is not counted.
    for (qsizetype at = 0; at + step <= ring.samples.size(); at += step) {
        const QList<double> piece = ring.samples.mid(at, step);
        // A step sounds if any one of its samples passes 5 % of full scale.
        const bool sounding =
            std::any_of(piece.begin(), piece.end(), [](double s) { return std::abs(s) > 0.05; });
        if (runs.isEmpty() || runs.last().first != sounding)
            runs.append({sounding, 0.0});
        runs.last().second += 0.05;
    }
    // Exactly four runs, from a sounding start: burst, short pause, burst, the closing pause.
    QCOMPARE(runs.size(), 4);
    QVERIFY(runs[0].first && runs[2].first);
    for (int burst : {0, 2})
        QVERIFY2(runs[burst].second >= 0.2 && runs[burst].second <= 1.0,
                 qPrintable(QString::number(runs[burst].second)));
    QVERIFY2(runs[1].second >= 0.1 && runs[1].second <= 0.5, qPrintable(QString::number(runs[1].second)));
    QVERIFY2(runs[3].second >= 1.0, qPrintable(QString::number(runs[3].second)));

    // A burst warbles: its pitch changes within a few hundredths of a second.
    const qsizetype slice = ring.rate / 40;
    // Two slices of rate/40 samples, 25 ms each, taken at 25 and 50 ms into the first burst.
    const QList<double> first = ring.samples.mid(slice, slice);
    const QList<double> second = ring.samples.mid(2 * slice, slice);
    QVERIFY(std::abs(loudestFrequency(first, ring.rate) - loudestFrequency(second, ring.rate)) >= 100);
    // And it is not the steady 440 + 480 Hz a caller hears while the other side rings.
    const QList<double> burst = ring.samples.mid(0, static_cast<qsizetype>(runs[0].second * ring.rate));
    // Together the two ringback tones must hold under 1 % of the burst's energy.
    QVERIFY(share(burst, ring.rate, 440) + share(burst, ring.rate, 480) < 0.01);
}

void SoundFilesTest::progressTonesHaveTheirCadence_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("tones");      // Hz
    QTest::addColumn<QList<double>>("cadence"); // seconds of sound, silence, sound, ...
    QTest::newRow("busy") << QStringLiteral("busy.wav") << QList<int>{480, 620}
                          << QList<double>{0.5, 0.5, 0.5, 0.5};
    // The engine adds two seconds of pause after each play.
    QTest::newRow("ringback") << QStringLiteral("ringback.wav") << QList<int>{440, 480}
                              << QList<double>{2.0, 2.0};
}

void SoundFilesTest::progressTonesHaveTheirCadence()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, tones);
    QFETCH(QList<double>, cadence);
    const Wave wave = readWave(file);
    QCOMPARE(wave.channels, 1);
    QCOMPARE(wave.rate, 8000);
    const qsizetype step = wave.rate / 20;
    // The first step always opens a run counted as sound without updating `sounding`, so the
    // cadence lists start with a sound.
    QList<double> runs; // alternately sounding and silent, from a sounding start
    bool sounding = true;
    for (qsizetype at = 0; at + step <= wave.samples.size(); at += step) {
        const QList<double> piece = wave.samples.mid(at, step);
        const bool loud =
            std::any_of(piece.begin(), piece.end(), [](double s) { return std::abs(s) > 0.05; });
        if (runs.isEmpty() || loud != sounding) {
            if (!runs.isEmpty())
                sounding = loud;
            runs.append(0.0);
        }
        runs.last() += 0.05;
    }
    // Ringback is one 2 s tone followed by 2 s of silence, so two runs are expected.
    QCOMPARE(runs.size(), cadence.size());
    for (qsizetype n = 0; n < runs.size(); ++n)
        QVERIFY2(std::abs(runs[n] - cadence[n]) < 0.11, qPrintable(QString::number(runs[n])));
    // Half a second from the start: 4000 samples at 8000 Hz, inside the first tone of either file.
    const QList<double> burst = wave.samples.mid(0, wave.rate / 2);
    for (int tone : tones)
        QVERIFY2(power(burst, wave.rate, tone) > 100 * power(burst, wave.rate, 1000),
                 qPrintable(QString::number(tone)));
}

void SoundFilesTest::soundFolderInBuildAndInstallation()
{
    QTemporaryDir root;
    QDir dir(root.path());
    // Installed: bin/ and share/quarn/sounds under one prefix.
    QVERIFY(dir.mkpath(QStringLiteral("usr/bin")));
    QVERIFY(dir.mkpath(QStringLiteral("usr/share/quarn/sounds")));
    // With only the installed layout present, the bin folder leads to share/quarn/sounds under the
    // same prefix.
    QCOMPARE(soundFolderFor(dir.filePath(QStringLiteral("usr/bin"))),
             dir.filePath(QStringLiteral("usr/share/quarn/sounds")));
    // Build tree: sounds beside the executable win.
    QVERIFY(dir.mkpath(QStringLiteral("usr/bin/sounds")));
    QCOMPARE(soundFolderFor(dir.filePath(QStringLiteral("usr/bin"))),
             dir.filePath(QStringLiteral("usr/bin/sounds")));
}

QTEST_GUILESS_MAIN(SoundFilesTest)
#include "tst_soundfiles.moc"
