/*
 * Checks how applyCodecPreferences turns a codec record file into priority calls on a FakeEngine.
 * The file holds a count and that many ranked codecs, then a count and that many codecs to switch
 * off. The engine logs every dll_setCodecPriority call. The test folds them into each codec's last
 * priority and also counts them, because a damaged or missing file shows up only as the defaults
 * being set a second time.
 */
#include "settings/CodecPreferences.h"

#include "FakeEngine.h"
#include "RecordBytes.h"
#include "TempDataFolder.h"

#include <QTest>

using Priorities = QMap<QString, int>;

namespace {

const QString g729 = QStringLiteral("G729/8000/1");
const QString g723 = QStringLiteral("G723/8000/1");
const QString pcmu = QStringLiteral("PCMU/8000/1");
const QString pcma = QStringLiteral("PCMA/8000/1");
const QString ilbc = QStringLiteral("iLBC/8000/1");

// G729 first at 255, the other three at 0; these four calls always open the sequence.
const Priorities defaults{{g729, 255}, {g723, 0}, {pcmu, 0}, {pcma, 0}};

// Returns base with each entry of changes added or replaced.
Priorities with(Priorities base, const Priorities& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

} // namespace

class TestCodecPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appliesTheFile_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Priorities>("result"); // each codec's last priority
        // calls counts every call: four for the defaults, one per codec applied from the file, and
        // four more when the file is missing or cannot be read to its end.
        QTest::addColumn<int>("calls");

        QTest::newRow("no file: defaults twice") << false << QByteArray() << defaults << 8;
        QTest::newRow("both counts 0") << true << recordBytes({0, 0}) << defaults << 4;
        QTest::newRow("negative counts are empty lists") << true << recordBytes({-3, -1}) << defaults << 4;
        QTest::newRow("ranked PCMU, PCMA; zero G729")
            << true << recordBytes({2, pcmu, pcma, 1, g729})
            << Priorities{{g729, 0}, {g723, 0}, {pcmu, 255}, {pcma, 254}} << 7;
        // A short file sets the defaults again after the ranked calls: PCMU falls back to 0 while
        // iLBC, not a default, keeps 254; 4 + 2 + 4 = 10 calls.
        QTest::newRow("ends before the second count")
            << true << recordBytes({2, pcmu, ilbc}) << with(defaults, {{ilbc, 254}}) << 10;
        QTest::newRow("ends inside the ranked list")
            << true << recordBytes({3, ilbc}) << with(defaults, {{ilbc, 255}}) << 9;
        // A string record whose bytes stop short ends reading like a short file: 4 + 1 + 4 = 9
        // calls.
        QTest::newRow("malformed string record") << true
                                                 << recordBytes({2, ilbc}) + QByteArray("\x10"
                                                                                        "ab",
                                                                                        3)
                                                 << with(defaults, {{ilbc, 255}}) << 9;
        QTest::newRow("empty file") << true << QByteArray() << defaults << 8;

        QVariantList thirty{30};
        Priorities ranked = defaults;
        for (int i = 0; i < 30; ++i) {
            const QString codec = QStringLiteral("C%1/8000/1").arg(i);
            thirty << codec;
            // The ith ranked codec gets 255 - i, so the thirtieth gets 226; 4 + 30 = 34 calls.
            ranked[codec] = 255 - i;
        }
        QTest::newRow("30 ranked: 255 down to 226")
            << true << recordBytes(thirty + QVariantList{0}) << ranked << 34;

        QVariantList thirtyOne{31};
        for (int i = 0; i < 31; ++i)
            thirtyOne << QStringLiteral("C%1/8000/1").arg(i);
        // A count above 30 is rejected before any codec is set, so only the defaults run, twice.
        QTest::newRow("31 ranked: damaged, nothing applied")
            << true << recordBytes(thirtyOne + QVariantList{0}) << defaults << 8;
        // The same limit holds for the second count; the good ranked list stays applied, and the
        // defaults are then set again.
        QTest::newRow("31 zero-priority after a good ranked list")
            << true << recordBytes(QVariantList{1, ilbc} + thirtyOne) << with(defaults, {{ilbc, 255}}) << 9;
    }

    void appliesTheFile()
    {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, file);
        QFETCH(Priorities, result);
        QFETCH(int, calls);
        TempDataFolder data;
        if (fileExists)
            data.writeFile(codecFileName, file);
        FakeEngine engine;
        engine.load();

        applyCodecPreferences(engine, data.folder());

        Priorities last;
        const QList<FakeEngine::Call> made = engine.calls();
        for (const FakeEngine::Call& call : made) {
            QCOMPARE(call.name, QStringLiteral("dll_setCodecPriority"));
            last[call.args.at(0).toString()] = call.args.at(1).toInt();
        }
        QCOMPARE(last, result);
        QCOMPARE(made.size(), calls);
        // The defaults always come first, in their order.
        QCOMPARE(made.mid(0, 4),
                 (QList<FakeEngine::Call>{{QStringLiteral("dll_setCodecPriority"), {g729, 255}},
                                          {QStringLiteral("dll_setCodecPriority"), {g723, 0}},
                                          {QStringLiteral("dll_setCodecPriority"), {pcmu, 0}},
                                          {QStringLiteral("dll_setCodecPriority"), {pcma, 0}}}));
    }

    void missingDriveLeavesTheDefaults()
    {
        TempDataFolder data;
        FakeEngine engine;
        engine.load();
        // When the data folder cannot be reached, the defaults are set once only, unlike a missing
        // file, which sets them twice.
        applyCodecPreferences(engine, DataFolder(data.root() + QStringLiteral("/missing/Quarn")));
        QCOMPARE(engine.calls().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestCodecPreferences)
#include "tst_codecpreferences.moc"
