#include "users/secretprotector.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSecretProtector : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString keyPath(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("secret") << QStringLiteral("JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");
        QTest::newRow("umlauts") << QStringLiteral("Päßwört €");
        QTest::newRow("several stream blocks") << QString(200, QLatin1Char('x'));
    }

    void roundTrip()
    {
        QFETCH(QString, plain);
        const SecretProtector protector(keyPath("roundtrip.key"));
        bool ok = false;
        const QString stored = protector.protect(plain, &ok);
        QVERIFY(ok);
        QVERIFY(SecretProtector::isProtected(stored));
        QVERIFY(!stored.contains(plain));
        QVERIFY(!QByteArray::fromBase64(stored.mid(5).toLatin1()).contains(plain.toUtf8()));
        QVERIFY(stored != protector.protect(plain)); // fresh nonce each time

        // A second protector over the same key file opens it.
        const SecretProtector again(keyPath("roundtrip.key"));
        QCOMPARE(again.unprotect(stored, &ok), plain);
        QVERIFY(ok);
    }

    void keyFileIsOwnerOnly()
    {
        const SecretProtector protector(keyPath("perm.key"));
        QVERIFY(!QFile::exists(protector.keyFilePath()));
        protector.protect(QStringLiteral("x"));
        QFile file(protector.keyFilePath());
        QVERIFY(file.exists());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QByteArray::fromBase64(file.readAll().trimmed()).size(), 32);
    }

    void tamperingAndForeignKeysAreRefused()
    {
        const SecretProtector protector(keyPath("tamper.key"));
        const QString stored = protector.protect(QStringLiteral("geheim"));
        QByteArray raw = QByteArray::fromBase64(stored.mid(5).toLatin1());
        for (int pos : { 0, 16, int(raw.size()) - 1 }) {
            QByteArray changed = raw;
            changed[pos] = static_cast<char>(changed[pos] ^ 0x01);
            bool ok = true;
            QCOMPARE(protector.unprotect(QStringLiteral("qsp1:") + QString::fromLatin1(changed.toBase64()), &ok), QString());
            QVERIFY(!ok);
        }
        bool ok = true;
        QCOMPARE(protector.unprotect(QStringLiteral("qsp1:AAAA"), &ok), QString());
        QVERIFY(!ok);

        const SecretProtector other(keyPath("other.key"));
        other.protect(QStringLiteral("make the key"));
        QCOMPARE(other.unprotect(stored, &ok), QString());
        QVERIFY(!ok);
    }

    void olderPlainValuesPassThrough()
    {
        const SecretProtector protector(keyPath("plain.key"));
        bool ok = false;
        QCOMPARE(protector.unprotect(QStringLiteral("JBSWY3DPEHPK3PXP"), &ok), QStringLiteral("JBSWY3DPEHPK3PXP"));
        QVERIFY(ok);
        QCOMPARE(protector.protect(QString(), &ok), QString());
        QVERIFY(ok);
        // Opening needs no key, and none is made for it.
        QVERIFY(!QFile::exists(protector.keyFilePath()));
    }

    void damagedKeyFileIsNeverReplaced()
    {
        const QString path = keyPath("damaged.key");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a key\n");
        }
        const SecretProtector protector(path);
        bool ok = true;
        QCOMPARE(protector.protect(QStringLiteral("x"), &ok), QString());
        QVERIFY(!ok);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a key\n"));
    }
};

QTEST_GUILESS_MAIN(TestSecretProtector)
#include "TestSecretProtector.moc"
