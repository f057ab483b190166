// The program's protection of the data file's service passwords: the
// secret protector's form in the file, the model's Base64 form in memory.

#include "app/settingssecretcodec.h"
#include "support/testmain.h"

#include "persistence/jsonpersistence.h"
#include "storage/sqlitemodelbackend.h"
#include "support/testfiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

// Builds the form in which the model holds a password. The UTF-8 step matters for "Mäil-Kennwort",
// whose umlaut takes two bytes; another encoding would give a different Base64 text and the
// comparisons would fail.
QString base64(const QString &password)
{
    return QString::fromLatin1(password.toUtf8().toBase64());
}

} // namespace

class TestSettingsSecretCodec : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the run and removed with the test object. Each test uses file names
    // of its own, so that a key or data file left by one is not picked up by another.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Turns the standard folders to test locations, which matters for the database test: it
        // builds its codec without naming a key file.
        QStandardPaths::setTestModeEnabled(true);
    }

    void passwordsRestProtectedUnderTheInstallationKey()
    {
        const QString keyFile = m_dir.filePath(QStringLiteral("secret.key"));
        // The same codec serves the saving and the first loading store, so both work with one key
        // file.
        const auto codec = std::make_shared<const ProtectorSettingsCodec>(keyFile);
        DataStore store;
        store.setSecretCodec(codec);
        store.setSettings(ModelData::EmailSettings, { { QStringLiteral("email_password"), base64(QStringLiteral("Mäil-Kennwort")) } });
        store.setSettings(ModelData::ProxySettings, { { QStringLiteral("password"), base64(QStringLiteral("proxy-geheim")) } });

        const QString target = m_dir.filePath(QStringLiteral("data.json"));
        QVERIFY(JsonPersistence::saveToFile(store, target));
        const QByteArray bytes = readFile(target);
        // The Base64 form is searched for as well as the plain text, since anyone can turn Base64
        // back into the password.
        for (const QString &needle : { QStringLiteral("Mäil-Kennwort"), QStringLiteral("proxy-geheim"),
                                       base64(QStringLiteral("Mäil-Kennwort")), base64(QStringLiteral("proxy-geheim")) })
            QVERIFY2(!bytes.contains(needle.toUtf8()), qPrintable(needle));
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        // Kept for the end of the test, where a store with another key must hand back exactly this
        // text.
        const QString stored = root.value("email_settings")["email_password"].toString();
        QVERIFY2(stored.startsWith(QLatin1String("qsp2:")), qPrintable(stored));
        // Nothing in the test writes this file itself; it came into being through the codec's
        // work.
        QVERIFY(QFile::exists(keyFile));

        DataStore back;
        back.setSecretCodec(codec);
        QVERIFY(JsonPersistence::loadFromFile(back, target));
        QCOMPARE(back.settings(ModelData::EmailSettings).value("email_password").toString(), base64(QStringLiteral("Mäil-Kennwort")));
        QCOMPARE(back.settings(ModelData::ProxySettings).value("password").toString(), base64(QStringLiteral("proxy-geheim")));

        // Under another installation's key the value stays as it was stored.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ein geschützter Wert .* nicht zur Schlüsseldatei")));
        // The same expectation twice, because each call covers one message and both passwords fail
        // to open. The two after it name the field concerned. All must be set before the load, and
        // one that does not arrive fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ein geschützter Wert .* nicht zur Schlüsseldatei")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("email_password kann nicht geöffnet")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("proxy_settings/password kann nicht geöffnet")));
        // The result is thrown away; the call is there so that other.key exists. The load below
        // then meets a key that does not fit, not a missing one.
        SecretProtector(m_dir.filePath(QStringLiteral("other.key"))).protect(QStringLiteral("make the key"));
        DataStore foreign;
        foreign.setSecretCodec(
            std::make_shared<const ProtectorSettingsCodec>(m_dir.filePath(QStringLiteral("other.key"))));
        // A password that cannot be opened does not make the load fail. The model then holds the
        // protected text in place of the Base64 form.
        QVERIFY(JsonPersistence::loadFromFile(foreign, target));
        QCOMPARE(foreign.settings(ModelData::EmailSettings).value("email_password").toString(), stored);
    }

    void databaseFileKeepsPasswordsProtected()
    {
        // The codec the program hands in at start covers the SQLite file too.
        const auto codec = std::make_shared<const ProtectorSettingsCodec>();
        const auto backend = std::make_shared<const SqliteModelBackend>();
        DataStore store;
        store.setSecretCodec(codec);
        // Saving and loading a database go through this backend, so the second store is given it
        // too, together with the codec.
        store.setSqliteBackend(backend);
        store.setSettings(ModelData::EmailSettings, { { QStringLiteral("email_password"), base64(QStringLiteral("Mäil-Kennwort")) } });
        store.setSettings(ModelData::ProxySettings, { { QStringLiteral("password"), base64(QStringLiteral("proxy-geheim")) } });

        const QString target = m_dir.filePath(QStringLiteral("data.db"));
        QVERIFY(store.saveToSqlite(target));
        // Reads the raw file instead of querying it, so a password anywhere in its bytes would be
        // found, not just one in the expected table.
        const QByteArray bytes = readFile(target);
        for (const QString &needle : { QStringLiteral("Mäil-Kennwort"), QStringLiteral("proxy-geheim"),
                                       base64(QStringLiteral("Mäil-Kennwort")), base64(QStringLiteral("proxy-geheim")) })
            QVERIFY2(!bytes.contains(needle.toUtf8()), qPrintable(needle));
        // Needed beside the search above, which would also pass if the passwords had not been
        // written at all.
        QVERIFY(bytes.contains("qsp2:"));

        DataStore back;
        back.setSecretCodec(codec);
        back.setSqliteBackend(backend);
        QString error;
        QVERIFY2(back.loadFromSqlite(target, error), qPrintable(error));
        QCOMPARE(back.settings(ModelData::EmailSettings).value("email_password").toString(), base64(QStringLiteral("Mäil-Kennwort")));
        QCOMPARE(back.settings(ModelData::ProxySettings).value("password").toString(), base64(QStringLiteral("proxy-geheim")));
    }

    void damagedKeyFileWritesNoPassword()
    {
        const QString keyFile = m_dir.filePath(QStringLiteral("damaged.key"));
        // Puts a file in place that exists but holds no usable key, so the codec can neither
        // protect with it nor treat it as missing.
        writeFile(keyFile, "kaputt\n");
        DataStore store;
        store.setSecretCodec(std::make_shared<const ProtectorSettingsCodec>(keyFile));
        store.setSettings(ModelData::EmailSettings, { { QStringLiteral("email_password"), base64(QStringLiteral("geheim")) } });

        // The key file is named in the message; the password stays out.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Die Schlüsseldatei .*damaged.key ist beschädigt")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("email_password kann nicht geschützt werden.*damaged.key")));
        const QString target = m_dir.filePath(QStringLiteral("damaged.json"));
        // The save still succeeds: an unusable key costs the password its place in the file, not
        // the user the rest of the data.
        QVERIFY(JsonPersistence::saveToFile(store, target));
        QVERIFY(!readFile(target).contains(base64(QStringLiteral("geheim")).toLatin1()));
        // The field must be absent altogether, not present with an empty or unprotected value.
        QVERIFY(!QJsonDocument::fromJson(readFile(target)).object().value("email_settings").toObject().contains("email_password"));
        // The damaged file must stay byte for byte as it was. A new key written over it would end
        // any chance of restoring the old one, and values protected under that could not be opened
        // again.
        QCOMPARE(readFile(keyFile), QByteArray("kaputt\n"));
    }
};

QUELMONT_TEST_MAIN(TestSettingsSecretCodec)
#include "TestSettingsSecretCodec.moc"
