/*
 * Checks the one-time code functions of Totp against published RFC vectors and against the
 * oathtool program, so that the expected values come from outside the code under test. Base32 text
 * made by base32Encode() feeds code(), whose results are compared with fixed values and with the
 * tool's output. Further checks cover how matchingStep() and verify() treat neighbouring time
 * steps and malformed input, and the form of URIs, secrets and backup codes. The test slots share
 * only the constant key, so their order does not matter.
 */
#include "support/testmain.h"
#include "users/totp.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The 20-byte ASCII key of RFC 4226 / RFC 6238 ("12345678901234567890").
const QByteArray RfcKey("12345678901234567890");

// Runs oathtool without a shell and returns its trimmed output. A failure or a timeout comes back
// as text in angle brackets, which can't equal a string of digits, so the caller's QCOMPARE fails
// and shows the tool's own error message.
QString oathtool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("oathtool"), args);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QStringLiteral("<oathtool failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills a table, and the slot
// without the suffix then runs once per row. The names and types given to QFETCH must equal those
// of the columns.
class TestTotp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The checks against oathtool fail, never skip, without it.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("oathtool")).isEmpty(),
                 "oathtool is not installed");
    }

    void rfc6238Vectors_data()
    {
        QTest::addColumn<quint64>("time");
        QTest::addColumn<QString>("expected");
        // 59 / 30 gives step 1, so this eight-digit code ends in 287082, the six-digit code for
        // counter 1 in rfc4226Vectors_data().
        QTest::newRow("59") << quint64(59) << "94287082";
        QTest::newRow("1111111109") << quint64(1111111109) << "07081804";
        // 1111111110 is a multiple of 30, so this time and the one in the row before lie on either
        // side of a step boundary (steps 37037037 and 37037036).
        QTest::newRow("1111111111") << quint64(1111111111) << "14050471";
        QTest::newRow("1234567890") << quint64(1234567890) << "89005924";
        QTest::newRow("2000000000") << quint64(2000000000) << "69279037";
        // This time does not fit in 32 bits, so the row fails if the seconds are narrowed on the
        // way.
        QTest::newRow("20000000000") << quint64(20000000000ULL) << "65353130";
    }

    void rfc6238Vectors()
    {
        QFETCH(quint64, time);
        QFETCH(QString, expected);
        const QString secret = Totp::base32Encode(RfcKey);
        QCOMPARE(Totp::code(secret, time, 8, 30), expected);
        // oathtool reads our Base32 text, so the encoder is checked too.
        QCOMPARE(oathtool({ "-b", "--totp", "-d", "8", "-N", QStringLiteral("@%1").arg(time), secret }), expected);
    }

    void rfc4226Vectors_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("expected");
        const char *codes[] = { "755224", "287082", "359152", "969429", "338314",
                                "254676", "287922", "162583", "399871", "520489" };
        for (int i = 0; i < 10; ++i)
            QTest::addRow("counter %d", i) << i << QString::fromLatin1(codes[i]);
    }

    void rfc4226Vectors()
    {
        QFETCH(int, counter);
        QFETCH(QString, expected);
        const QString secret = Totp::base32Encode(RfcKey);
        // A time-based code is the counter-based one with time / 30 as its counter, so counter 3
        // is tested as second 90.
        QCOMPARE(Totp::code(secret, quint64(counter) * 30, 6, 30), expected);
        // Without -b oathtool reads the key as hex, so this comparison does not depend on
        // base32Encode().
        QCOMPARE(oathtool({ "--hotp", "-c", QString::number(counter), QString::fromLatin1(RfcKey.toHex()) }),
                 expected);
    }

    // About one code in a thousand starts with three zeros, so the search should end long before
    // the limit of 200000 steps. The key is fixed, so each run finds the same step.
    void leadingZerosMatchOathtool()
    {
        // Find a step whose code value is below 1000, so it starts with
        // three zeros, and check it against the outside tool.
        const QString secret = Totp::base32Encode(RfcKey);
        quint64 step = 0;
        QString code;
        for (; step < 200000; ++step) {
            code = Totp::code(secret, step * 30, 6, 30);
            if (code.startsWith(QLatin1String("000")))
                break;
        }
        QVERIFY(code.startsWith(QLatin1String("000")));
        QCOMPARE(code.size(), 6);
        QCOMPARE(oathtool({ "--hotp", "-c", QString::number(step), QString::fromLatin1(RfcKey.toHex()) }), code);
    }

    void base32Decoding_data()
    {
        QTest::addColumn<QString>("text");
        const QString plain = Totp::base32Encode(RfcKey);
        QTest::newRow("plain") << plain;
        QTest::newRow("lower case") << plain.toLower();
        QTest::newRow("blanks and hyphens") << QStringLiteral("GEZD GNBV-GY3T QOJQ GEZD-GNBV GY3T QOJQ");
        // The Base32 alphabet is A to Z and 2 to 7, so ä, € and 1 are all outside it and the
        // decoder has to drop them.
        QTest::newRow("padding and foreign characters") << plain + QStringLiteral("====ä€1");
    }

    void base32Decoding()
    {
        QFETCH(QString, text);
        QCOMPARE(Totp::base32Decode(text), RfcKey);
    }

    // One byte is 8 bits and needs two characters of 5 bits; the 48 bits of foobar need ten. The
    // encoder leaves out the = signs that would fill the text up to 16 characters, while the
    // decoder accepts them.
    void base32EncodingRoundTrip()
    {
        QCOMPARE(Totp::base32Encode(QByteArray()), QString());
        QCOMPARE(Totp::base32Encode("f"), QStringLiteral("MY"));
        QCOMPARE(Totp::base32Encode("foobar"), QStringLiteral("MZXW6YTBOI"));
        QCOMPARE(Totp::base32Decode(QStringLiteral("MZXW6YTBOI======")), QByteArray("foobar"));
    }

    void secretThatDecodesToNothing()
    {
        // No character of the second text belongs to the Base32 alphabet, so both secrets give an
        // empty key. That must mean no code and no match, since a code made from an empty key
        // would depend on the time alone.
        for (const QString &secret : { QString(), QStringLiteral("1890 !?") }) {
            QCOMPARE(Totp::code(secret, 59), QString());
            QVERIFY(!Totp::verify(secret, QStringLiteral("123456"), 1));
            QCOMPARE(Totp::matchingStep(secret, QStringLiteral("123456"), 1, 59), qint64(-1));
        }
    }

    // matchingStep() returns the number of the step whose code matched, or -1. For now =
    // 1700000000 the step is 56666666, and a window of 1 accepts 56666665 to 56666667, so the code
    // from 60 seconds earlier is refused.
    void windowAndMalformedCodes()
    {
        const QString secret = Totp::generateSecret();
        const quint64 now = 1700000000; // a step boundary plus 20 s
        const qint64 step = qint64(now / 30);
        QCOMPARE(Totp::matchingStep(secret, Totp::code(secret, now), 1, now), step);
        QCOMPARE(Totp::matchingStep(secret, Totp::code(secret, now - 30), 1, now), step - 1);
        QCOMPARE(Totp::matchingStep(secret, Totp::code(secret, now + 30), 1, now), step + 1);
        QCOMPARE(Totp::matchingStep(secret, Totp::code(secret, now - 60), 1, now), qint64(-1));

        const QString current = Totp::code(secret, now);
        // Too short, split by a blank and too long: the typed code is not tidied up before it is
        // compared.
        QCOMPARE(Totp::matchingStep(secret, current.left(5), 1, now), qint64(-1));
        QCOMPARE(Totp::matchingStep(secret, current.left(3) + QLatin1Char(' ') + current.mid(3), 1, now), qint64(-1));
        QCOMPARE(Totp::matchingStep(secret, current + QLatin1Char('0'), 1, now), qint64(-1));

        // verify() runs on the real clock.
        const QString live = Totp::code(secret, quint64(QDateTime::currentSecsSinceEpoch()));
        // If the clock moves into the next step between these two calls, the window of 1 still
        // accepts the code.
        QVERIFY(Totp::verify(secret, live, 1));
    }

    void provisioningUri()
    {
        const QString secret = QStringLiteral("JBFHX9CSUMMI2IFV");
        QCOMPARE(Totp::provisioningUri(secret, QStringLiteral("alice"), QStringLiteral("Quelmont")),
                 QStringLiteral("otpauth://totp/Quelmont:alice?secret=JBFHX9CSUMMI2IFV&issuer=Quelmont"
                                "&algorithm=SHA1&digits=6&period=30"));
        // An empty issuer drops both the label prefix with its colon and the issuer parameter.
        const QString noIssuer = Totp::provisioningUri(secret, QStringLiteral("bob"), QString());
        QCOMPARE(noIssuer, QStringLiteral("otpauth://totp/bob?secret=JBFHX9CSUMMI2IFV&algorithm=SHA1&digits=6&period=30"));

        // Characters that need it are percent-encoded and read back intact.
        const QUrl url(Totp::provisioningUri(secret, QStringLiteral("Anna Müller"), QStringLiteral("Quelmont")));
        QVERIFY(url.isValid());
        QVERIFY(!url.toString(QUrl::FullyEncoded).contains(QLatin1Char(' ')));
        QCOMPARE(url.path(), QStringLiteral("/Quelmont:Anna Müller"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("secret")), secret);
    }

    void secretsAndBackupCodes()
    {
        const QString a = Totp::generateSecret();
        const QString b = Totp::generateSecret();
        // 20 bytes are 160 bits, which is exactly 32 Base32 characters of 5 bits.
        QCOMPARE(a.size(), 32);
        QCOMPARE(Totp::base32Decode(a).size(), 20);
        QVERIFY(a != b);

        const QStringList codes = Totp::backupCodes(10);
        QCOMPARE(codes.size(), 10);
        const QRegularExpression form(QStringLiteral("^[0-9A-F]{16}$"));
        for (const QString &code : codes)
            QVERIFY2(form.match(code).hasMatch(), qPrintable(code));
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), 10);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestTotp)
#include "TestTotp.moc"
