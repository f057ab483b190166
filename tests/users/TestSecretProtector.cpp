/*
 * Checks how SecretProtector turns text into a prefixed, authenticated value and back, and how it
 * treats the key file it depends on. Protecting creates the key file when it is missing; opening
 * never does, and a damaged key file is reported and left as it is. Values in the older form still
 * open, and values without a prefix pass through unchanged. The tests share one temporary folder
 * but use separate key file names, so no test function meets a key made by another.
 */
#include "support/testmain.h"
#include "users/secretprotector.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

namespace {

// A key file and two values in the older "qsp1:" form, as an installation
// of the earlier version wrote them.
const QByteArray LegacyKey("AwoRGB8mLTQ7QklQV15lbHN6gYiPlp2kq7K5wMfO1dw=\n");
const char LegacySecret[] =
    "qsp1:8hLRy5da6pMm2hLnEyWAC38IO/c7PpPHnhIlWudLhaGYDOq60+CwLp1gA+anUMzOmzwKss3oFATxCD8Pc3MsAg==";
const char LegacyUmlauts[] =
    "qsp1:QtalBQCnooFmRDfpVRfbsYoJ+aF/owwRnD2cesp58OZjAUKicENIKyseH5lN6m88VNJRajXzWNEj2L+nK6E=";

using TestSupport::writeFile;

// Strips the prefix, five characters in both forms, and decodes the rest, so tests can measure or
// alter single bytes.
QByteArray rawOf(const QString &stored)
{
    return QByteArray::fromBase64(stored.mid(5).toLatin1());
}

} // namespace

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
        QTest::newRow("secret") << QStringLiteral("JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI");
        // Nine characters but 14 bytes in UTF-8, so a length counted in characters would show up
        // in the size check: 24 + 14 + 16 = 54 bytes.
        QTest::newRow("umlauts") << QStringLiteral("Päßwört €");
        // ChaCha20 works in blocks of 64 bytes, so 200 bytes reach into a fourth block.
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
        // Base64 would hide plain text from the check on the stored string, so the decoded bytes
        // are searched too.
        QVERIFY(!rawOf(stored).contains(plain.toUtf8()));
        QVERIFY(stored != protector.protect(plain)); // fresh nonce each time

        // The current form: 24-byte nonce, ciphertext as long as the text,
        // 16-byte tag (XChaCha20-Poly1305).
        QVERIFY2(stored.startsWith(QLatin1String("qsp2:")), qPrintable(stored));
        QCOMPARE(rawOf(stored).size(), 24 + plain.toUtf8().size() + 16);

        // A second protector over the same key file opens it.
        const SecretProtector again(keyPath("roundtrip.key"));
        QCOMPARE(again.unprotect(stored, &ok), plain);
        QVERIFY(ok);
    }

    void olderProtectedFormIsStillOpened()
    {
        const QString path = keyPath("legacy.key");
        writeFile(path, LegacyKey);
        const SecretProtector protector(path);
        bool ok = false;
        QCOMPARE(protector.unprotect(QLatin1String(LegacySecret), &ok), QStringLiteral("JBFHX9CSUMMI2IFV"));
        QVERIFY(ok);
        QCOMPARE(protector.unprotect(QLatin1String(LegacyUmlauts), &ok), QStringLiteral("Päßwört €"));
        QVERIFY(ok);
        QVERIFY(SecretProtector::isProtected(QLatin1String(LegacySecret)));

        // A changed byte of the older form is refused as well.
        QByteArray raw = rawOf(QLatin1String(LegacySecret));
        // One flipped bit has to be enough for refusal.
        raw[20] = static_cast<char>(raw[20] ^ 0x01);
        // ok is still true from the call before, so the check below proves that the refusal itself
        // cleared it.
        QCOMPARE(protector.unprotect(QStringLiteral("qsp1:") + QString::fromLatin1(raw.toBase64()), &ok), QString());
        QVERIFY(!ok);

        // Protected anew, the value takes the current form under the same key.
        const QString renewed = protector.protect(QStringLiteral("JBFHX9CSUMMI2IFV"));
        QVERIFY(renewed.startsWith(QLatin1String("qsp2:")));
        QCOMPARE(SecretProtector(path).unprotect(renewed, &ok), QStringLiteral("JBFHX9CSUMMI2IFV"));
        QVERIFY(ok);
    }

    void keyFileIsOwnerOnlyAndWhole()
    {
        const QString folder = m_dir.filePath(QStringLiteral("keyfolder/sub"));
        const SecretProtector protector(folder + QStringLiteral("/perm.key"));
        // Constructing a protector writes nothing; the first protect() makes the missing folders
        // and the key.
        QVERIFY(!QFile::exists(protector.keyFilePath()));
        protector.protect(QStringLiteral("x"));
        QFile file(protector.keyFilePath());
        QVERIFY(file.exists());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QByteArray::fromBase64(file.readAll().trimmed()).size(), 32);
        // Written beside the target and renamed: no temporary file is left.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("perm.key") });
    }

    void protectorsRacingForTheFirstKeyAgree()
    {
        // Several protectors (as in several processes) create the key at
        // once: one wins, the others take its key, never half a file.
        for (int round = 0; round < 20; ++round) {
            // A new path for each round, so every round starts without a key file and the race
            // really takes place.
            const QString path = m_dir.filePath(QStringLiteral("race-%1.key").arg(round));
            std::vector<std::unique_ptr<SecretProtector>> protectors;
            std::vector<QString> stored(6);
            // Ints rather than bools: std::vector<bool> packs its elements into shared bytes, and
            // threads writing neighbouring flags would race.
            std::vector<int> failed(6, 0);
            for (int i = 0; i < 6; ++i)
                protectors.push_back(std::make_unique<SecretProtector>(path));
            std::vector<std::thread> threads;
            for (int i = 0; i < 6; ++i) {
                // i is captured by value because the loop variable changes while the threads run;
                // each thread writes only its own slot of the two vectors, which are already at
                // full size. Results are compared after the join, since a failing QCOMPARE returns
                // from its function, and destroying a thread that is still joinable ends the
                // program.
                threads.emplace_back([&, i] {
                    bool ok = false;
                    stored[i] = protectors[i]->protect(QStringLiteral("wert %1").arg(i), &ok);
                    failed[i] = ok ? 0 : 1;
                });
            }
            for (std::thread &t : threads)
                t.join();
            // One reader holds one key, so opening all six values proves that no thread encrypted
            // with a key that lost the race.
            const SecretProtector reader(path);
            for (int i = 0; i < 6; ++i) {
                QCOMPARE(failed[i], 0);
                bool ok = false;
                QCOMPARE(reader.unprotect(stored[i], &ok), QStringLiteral("wert %1").arg(i));
                QVERIFY(ok);
            }
        }
    }

    void tamperingAndForeignKeysAreRefused()
    {
        const SecretProtector protector(keyPath("tamper.key"));
        const QString stored = protector.protect(QStringLiteral("geheim"));
        QByteArray raw = rawOf(stored);
        // One byte from each part: 0 is in the nonce, 24 is the first byte of ciphertext, and the
        // last is in the tag. For "geheim" the value has 24 + 6 + 16 = 46 bytes, so the last
        // position is 45.
        for (int pos : { 0, 24, int(raw.size()) - 1 }) {
            QByteArray changed = raw;
            changed[pos] = static_cast<char>(changed[pos] ^ 0x01);
            // Starts as true, so that a call which left it untouched would fail the test.
            bool ok = true;
            QCOMPARE(protector.unprotect(QStringLiteral("qsp2:") + QString::fromLatin1(changed.toBase64()), &ok), QString());
            QVERIFY(!ok);
        }
        bool ok = true;
        // Four Base64 characters give three bytes, far below the 40 that nonce and tag alone take
        // up.
        QCOMPARE(protector.unprotect(QStringLiteral("qsp2:AAAA"), &ok), QString());
        QVERIFY(!ok);
        // The form is bound to its prefix: relabelled as the older form it
        // does not open.
        QCOMPARE(protector.unprotect(QStringLiteral("qsp1:") + stored.mid(5), &ok), QString());
        QVERIFY(!ok);

        const SecretProtector other(keyPath("other.key"));
        // Without a key file of its own, the refusal below could come from the missing file rather
        // than from the wrong key.
        other.protect(QStringLiteral("make the key"));
        QString error;
        QCOMPARE(other.unprotect(stored, &ok, &error), QString());
        QVERIFY(!ok);
        QVERIFY2(error.contains(keyPath("other.key")), qPrintable(error));
    }

    void olderPlainValuesPassThrough()
    {
        const SecretProtector protector(keyPath("plain.key"));
        bool ok = false;
        QCOMPARE(protector.unprotect(QStringLiteral("JBFHX9CSUMMI2IFV"), &ok), QStringLiteral("JBFHX9CSUMMI2IFV"));
        QVERIFY(ok);
        // Empty text stays empty and counts as success, so even protect() makes no key here.
        QCOMPARE(protector.protect(QString(), &ok), QString());
        QVERIFY(ok);
        // Opening needs no key, and none is made for it.
        QVERIFY(!QFile::exists(protector.keyFilePath()));
    }

    void damagedKeyFileIsReportedAndNeverReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not Base64") << QByteArray("not a key\n");
        QTest::newRow("too short") << QByteArray("AAAA\n");
        QTest::newRow("empty") << QByteArray();
        // A valid key stands at the start, so the content must be judged as a whole and not just
        // by its first 32 bytes.
        QTest::newRow("key with extra bytes") << QByteArray(LegacyKey.trimmed() + "AAAA\n");
    }

    void damagedKeyFileIsReportedAndNeverReplaced()
    {
        QFETCH(QByteArray, content);
        const QString path = keyPath("damaged.key");
        writeFile(path, content);
        const SecretProtector protector(path);
        bool ok = true;
        QString error;
        QCOMPARE(protector.protect(QStringLiteral("x"), &ok, &error), QString());
        QVERIFY(!ok);
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("beschädigt")), qPrintable(error));

        ok = true;
        error.clear();
        // The value needs its prefix here: plain text would pass through without the key being
        // needed.
        QCOMPARE(protector.unprotect(QLatin1String(LegacySecret), &ok, &error), QString());
        QVERIFY(!ok);
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("beschädigt")), qPrintable(error));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes must be unchanged, because a new key written over the file would end any
        // chance of repairing it and opening older values.
        QCOMPARE(file.readAll(), content);
    }

    void missingKeyFileIsNamed()
    {
        const QString path = keyPath("never-made.key");
        bool ok = true;
        QString error;
        QCOMPARE(SecretProtector(path).unprotect(QLatin1String(LegacySecret), &ok, &error), QString());
        QVERIFY(!ok);
        QVERIFY2(error.contains(path), qPrintable(error));
        // A newly made key could not open this value, so a failed opening must leave no file
        // behind.
        QVERIFY(!QFile::exists(path));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestSecretProtector)
#include "TestSecretProtector.moc"
