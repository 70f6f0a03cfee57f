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
    QFile file(QDir(QStringLiteral(QUARN_SOUND_DIR)).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    Wave wave;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (body + size > bytes.size())
            return {};
        if (id == "fmt " && size >= 16 && u16(body) == 1) {
            wave.channels = u16(body + 2);
            wave.rate = static_cast<int>(u32(body + 4));
            wave.bits = u16(body + 14);
        } else if (id == "data" && wave.bits == 16) {
            for (qsizetype i = 0; i + 1 < size; i += 2)
                wave.samples << qFromLittleEndian<qint16>(bytes.constData() + body + i) / 32768.0;
        }
        at = body + size + (size & 1);
    }
    return wave;
}

// The power of one frequency in the samples (Goertzel).
double power(const QList<double>& samples, int rate, double frequency)
{
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double previous = 0, beforePrevious = 0;
    for (double sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

const QList<int> KeyFrequencies{697, 770, 852, 941, 1209, 1336, 1477};

} // namespace

class SoundFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysHaveTheirDualTone_data();
    void keysHaveTheirDualTone();
    void ringHasACadence();
    void soundFolderInBuildAndInstallation();
};

void SoundFilesTest::keysHaveTheirDualTone_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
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
    QVERIFY2(wave.samples.size() >= wave.rate / 10, "a key tone lasts at least 100 ms");
    const double lowPower = power(wave.samples, wave.rate, low);
    const double highPower = power(wave.samples, wave.rate, high);
    for (int other : KeyFrequencies) {
        if (other == low || other == high)
            continue;
        const double otherPower = power(wave.samples, wave.rate, other);
        QVERIFY2(lowPower > 100 * otherPower && highPower > 100 * otherPower, qPrintable(QString::number(other)));
    }
}

void SoundFilesTest::ringHasACadence()
{
    const Wave ring = readWave(QStringLiteral("ring.wav"));
    QCOMPARE(ring.channels, 1);
    QVERIFY(ring.rate == 8000 || ring.rate == 16000);
    // Both spellings the phone asks for.
    QCOMPARE(readWave(QStringLiteral("Ring.wav")).samples, ring.samples);
    // A tone, then a pause before the file starts again.
    const qsizetype second = ring.rate;
    QVERIFY(ring.samples.size() >= 3 * second);
    const QList<double> start = ring.samples.mid(0, second);
    const QList<double> end = ring.samples.mid(ring.samples.size() - second);
    QVERIFY(power(start, ring.rate, 440) > 1000 * power(start, ring.rate, 1000));
    QVERIFY(std::all_of(end.begin(), end.end(), [](double s) { return s == 0; }));
}

void SoundFilesTest::soundFolderInBuildAndInstallation()
{
    QTemporaryDir root;
    QDir dir(root.path());
    // Installed: bin/ and share/quarn/sounds under one prefix.
    QVERIFY(dir.mkpath(QStringLiteral("usr/bin")));
    QVERIFY(dir.mkpath(QStringLiteral("usr/share/quarn/sounds")));
    QCOMPARE(soundFolderFor(dir.filePath(QStringLiteral("usr/bin"))), dir.filePath(QStringLiteral("usr/share/quarn/sounds")));
    // Build tree: sounds beside the executable win.
    QVERIFY(dir.mkpath(QStringLiteral("usr/bin/sounds")));
    QCOMPARE(soundFolderFor(dir.filePath(QStringLiteral("usr/bin"))), dir.filePath(QStringLiteral("usr/bin/sounds")));
}

QTEST_GUILESS_MAIN(SoundFilesTest)
#include "tst_soundfiles.moc"
