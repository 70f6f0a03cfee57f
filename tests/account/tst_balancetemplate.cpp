#include "account/BalanceQuery.h"

#include <QTest>

class TestBalanceTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillsThePlaceholders_data()
    {
        QTest::addColumn<QString>("balanceTemplate");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("dropScheme");
        QTest::addColumn<QString>("address");

        QTest::newRow("query with u= and p=")
            << QStringLiteral("https://bal.example/q?u=u1s1erzzp=pwd") << QStringLiteral("alice")
            << QStringLiteral("pw") << false << QStringLiteral("https://bal.example/q?u=alice&p=pw");
        // Both p1w1d and p1s1d take the password, so "s3" lands twice.
        QTest::newRow("the other password placeholders")
            << QStringLiteral("/a/p1w1d/b/p1s1d") << QStringLiteral("u") << QStringLiteral("s3") << false
            << QStringLiteral("/a/s3/b/s3");
        // Each pair in "zzzz" becomes "&", giving "&&". With an empty password and no password
        // placeholder, nothing else changes.
        QTest::newRow("every occurrence") << QStringLiteral("u1s1er-u1s1er zzzz") << QStringLiteral("x")
                                          << QString() << false << QStringLiteral("x-x &&");
        QTest::newRow("placeholders are case-sensitive")
            << QStringLiteral("U1S1ER ZZ PWD") << QStringLiteral("x") << QStringLiteral("y") << false
            << QStringLiteral("U1S1ER ZZ PWD");
        QTest::newRow("zz in the user's values stays")
            << QStringLiteral("?u=u1s1erzzp=pwd") << QStringLiteral("jazz") << QStringLiteral("fizzbuzz")
            << false << QStringLiteral("?u=jazz&p=fizzbuzz");
        QTest::newRow("user's values are percent-encoded")
            << QStringLiteral("?u=u1s1erzzp=pwd") << QStringLiteral("a&b=c/d?e#f g")
            << QStringLiteral("p%w+x") << false << QStringLiteral("?u=a%26b%3Dc%2Fd%3Fe%23f%20g&p=p%25w%2Bx");
        // Inserted values are not scanned again. A user named "pwd" stays "pwd" and is not
        // replaced by the password.
        QTest::newRow("a value is never searched again")
            << QStringLiteral("?u=u1s1erzzp=pwd") << QStringLiteral("pwd") << QStringLiteral("u1s1er")
            << false << QStringLiteral("?u=pwd&p=u1s1er");
        // Non-ASCII is encoded as its UTF-8 bytes, so ë becomes %C3%AB.
        QTest::newRow("non-ASCII user name") << QStringLiteral("?u=u1s1er") << QStringLiteral("Zoë")
                                             << QString() << false << QStringLiteral("?u=Zo%C3%AB");
        QTest::newRow("https:// removed everywhere in the template")
            << QStringLiteral("https://bal.example/q?back=https://x&u=u1s1er") << QStringLiteral("https://me")
            << QString() << true << QStringLiteral("bal.example/q?back=x&u=https%3A%2F%2Fme");
        QTest::newRow("a placeholder joined by the removal")
            << QStringLiteral("https://h/pwhttps://d") << QString() << QStringLiteral("s") << true
            << QStringLiteral("h/s");
    }

    void fillsThePlaceholders()
    {
        QFETCH(QString, balanceTemplate);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, dropScheme);
        QFETCH(QString, address);
        QCOMPARE(BalanceQuery::fillTemplate(balanceTemplate, user, password, dropScheme), address);
    }
};

QTEST_GUILESS_MAIN(TestBalanceTemplate)
#include "tst_balancetemplate.moc"
