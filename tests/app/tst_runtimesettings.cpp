/*
 * Tests how RuntimeSettings::fromEnvironment fills its fields from an environment and three paths.
 * With no variables, the data folder and engine library come from those paths, the CA file is
 * empty and the port is 443. Each QUARN_ variable replaces one field. Passing false as the last
 * argument makes every variable ignored, and an out-of-range port falls back to 443.
 */
#include "app/RuntimeSettings.h"

#include <QTest>

class TestRuntimeSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsAndOverrides()
    {
        QProcessEnvironment none;
        const RuntimeSettings defaults = RuntimeSettings::fromEnvironment(
            none, QStringLiteral("/opt/quarn/bin"), QStringLiteral("/home/u/.local/share"),
            QStringLiteral("/run/user/1"));
        // The data folder is the second path with Quarn appended.
        QCOMPARE(defaults.dataFolder, QStringLiteral("/home/u/.local/share/Quarn"));
        QVERIFY(!defaults.dataFolderOverridden);
        // The engine library is found from the parent of the first path plus lib/quarn/Quarn.so,
        // so /opt/quarn/bin gives /opt/quarn/lib/quarn/Quarn.so.
        QCOMPARE(defaults.engineLibrary, QStringLiteral("/opt/quarn/lib/quarn/Quarn.so"));
        QCOMPARE(defaults.caFile, QString());
        QCOMPARE(defaults.balanceHttpsPort, 443);
        QVERIFY(defaults.provisioningUrl.startsWith(QStringLiteral("https://")));

        QProcessEnvironment set;
        set.insert(QStringLiteral("QUARN_DATA_DIR"), QStringLiteral("/tmp/d"));
        set.insert(QStringLiteral("QUARN_ENGINE_LIBRARY"), QStringLiteral("/tmp/e.so"));
        set.insert(QStringLiteral("QUARN_PROVISIONING_URL"), QStringLiteral("https://127.0.0.1:4443/"));
        set.insert(QStringLiteral("QUARN_CONNECTIVITY_URL"), QStringLiteral("https://127.0.0.1:4443/ping"));
        set.insert(QStringLiteral("QUARN_CA_FILE"), QStringLiteral("/tmp/ca.pem"));
        set.insert(QStringLiteral("QUARN_BALANCE_HTTPS_PORT"), QStringLiteral("8443"));
        const RuntimeSettings overridden = RuntimeSettings::fromEnvironment(
            set, QStringLiteral("/x"), QStringLiteral("/y"), QStringLiteral("/z"));
        QCOMPARE(overridden.dataFolder, QStringLiteral("/tmp/d"));
        // dataFolderOverridden records that QUARN_DATA_DIR supplied the folder rather than the
        // default.
        QVERIFY(overridden.dataFolderOverridden);
        QCOMPARE(overridden.engineLibrary, QStringLiteral("/tmp/e.so"));
        QCOMPARE(overridden.provisioningUrl, QStringLiteral("https://127.0.0.1:4443/"));
        QCOMPARE(overridden.connectivityUrl, QStringLiteral("https://127.0.0.1:4443/ping"));
        QCOMPARE(overridden.caFile, QStringLiteral("/tmp/ca.pem"));
        QCOMPARE(overridden.balanceHttpsPort, 8443);

        // A user's build reads none of them.
        const RuntimeSettings ignored = RuntimeSettings::fromEnvironment(
            set, QStringLiteral("/opt/quarn/bin"), QStringLiteral("/home/u/.local/share"),
            QStringLiteral("/run/user/1"), false);
        QCOMPARE(ignored.dataFolder, defaults.dataFolder);
        QVERIFY(!ignored.dataFolderOverridden);
        QCOMPARE(ignored.engineLibrary, defaults.engineLibrary);
        QCOMPARE(ignored.provisioningUrl, defaults.provisioningUrl);
        QCOMPARE(ignored.connectivityUrl, defaults.connectivityUrl);
        QCOMPARE(ignored.caFile, QString());
        QCOMPARE(ignored.balanceHttpsPort, 443);

        set.insert(QStringLiteral("QUARN_BALANCE_HTTPS_PORT"), QStringLiteral("99999"));
        // 99999 is above the largest TCP port, 65535, so the default 443 is kept; empty paths
        // suffice because only the port is checked.
        QCOMPARE(RuntimeSettings::fromEnvironment(set, {}, {}, {}).balanceHttpsPort, 443);
    }
};

QTEST_GUILESS_MAIN(TestRuntimeSettings)
#include "tst_runtimesettings.moc"
