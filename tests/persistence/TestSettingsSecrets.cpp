// The service passwords of the settings groups: protected in the data file
// and its backups, opened into the model's Base64 form on reading, never
// written in the clear when the model was handed no protection.

#include "persistence/asyncdatasaver.h"
#include "persistence/jsonpersistence.h"
#include "model/secretcodec.h"
#include "model/referencedata.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Stands in for the program's protector: "fake:" and the text reversed.
// "fake:BROKEN" never opens; with failing set nothing can be protected.
class FakeCodec : public SecretCodec
{
public:
    // Public so that a test can switch it on through m_codec; a model that was handed the same
    // object then fails to protect as well.
    bool failing = false;

    // The prefix alone decides, so "fake:BROKEN" counts as protected although it cannot be opened.
    bool isProtected(const QString &text) const override { return text.startsWith(QLatin1String("fake:")); }

    // Reversing keeps the result predictable, yet the stored text no longer contains the value:
    // "Z2VoZWlt" becomes "fake:tlWZoV2Z". On failure stored is left untouched and error carries
    // the reason that the warning must repeat.
    bool protect(const QString &value, QString &stored, QString &error) const override
    {
        if (failing) {
            error = QStringLiteral("kein Schlüssel");
            return false;
        }
        stored = QStringLiteral("fake:") + reversed(value);
        return true;
    }

    bool unprotect(const QString &stored, QString &value, QString &error) const override
    {
        if (stored == QLatin1String("fake:BROKEN")) {
            error = QStringLiteral("beschädigt");
            return false;
        }
        // Skips the five characters of "fake:" without checking for them, so the caller must pass
        // text that isProtected() accepts.
        value = reversed(stored.mid(5));
        return true;
    }

    // Takes the text by value, so the caller's string is not reversed along with it.
    static QString reversed(QString text)
    {
        std::reverse(text.begin(), text.end());
        return text;
    }
};

// Base64 of "geheim" and of "Prox€y".
const QString MailPassword = QStringLiteral("Z2VoZWlt");
// The euro sign does not exist in Latin-1, so the text is encoded as UTF-8 before Base64. The
// Base64 form itself is plain ASCII and converts back without loss.
const QString ProxyPassword = QString::fromLatin1(QStringLiteral("Prox€y").toUtf8().toBase64());

using TestSupport::readFile;

// Text that does not parse gives an empty object, so a comparison with an expected value fails
// instead of crashing.
QJsonObject fileObject(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// The file is closed when the function returns, so a load that follows sees the whole text. A
// failed QVERIFY leaves just this helper, but the test is still marked as failed.
void writeJson(const QString &path, const QJsonObject &root)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
}

// Puts one password into each of the two groups, next to ordinary keys that must reach the file
// unchanged. A save without working protection therefore has two passwords to warn about.
void fillPasswords(DataStore &store)
{
    store.setSettings(ModelData::EmailSettings, { { QStringLiteral("smtp_server"), QStringLiteral("mail.example.org") },
                             { QStringLiteral("email_user"), QStringLiteral("hotel") },
                             { QStringLiteral("email_password"), MailPassword } });
    store.setSettings(ModelData::ProxySettings, { { QStringLiteral("host"), QStringLiteral("proxy.local") },
                             { QStringLiteral("username"), QStringLiteral("anna") },
                             { QStringLiteral("password"), ProxyPassword } });
    Room room; // so the file counts as holding data
    room.name = QStringLiteral("101");
    store.reference().addRoom(room);
}

// Neither the Base64 form nor the password itself is in the bytes.
void verifyNoPasswordIn(const QByteArray &bytes)
{
    // Both forms are searched for, since Base64 is no protection: anyone can decode it. The
    // reversed text of FakeCodec contains none of these needles.
    for (const QByteArray &needle : { MailPassword.toLatin1(), QByteArray("geheim"), ProxyPassword.toLatin1(),
                                      QStringLiteral("Prox€y").toUtf8() })
        QVERIFY2(!bytes.contains(needle), needle.constData());
}

} // namespace

// Saves and loads models through JsonPersistence, the background saver and the backup restore, and
// looks at both sides: the raw bytes or JSON on disk, and the settings the model holds afterwards.
class TestSettingsSecrets : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class, so each test uses file names of its own.
    QTemporaryDir m_dir;
    // Shared with the models it is handed to, so a test can still change or compare the codec that
    // a model uses.
    std::shared_ptr<FakeCodec> m_codec;

    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        // Sends QStandardPaths to test locations, away from the user's real data and settings.
        QStandardPaths::setTestModeEnabled(true);
    }

    // QtTest calls this before each test function and each data row, so a codec set to failing
    // does not carry over into the next one.
    void init()
    {
        m_codec = std::make_shared<FakeCodec>();
    }

    // One filled model goes through three ways of writing: the plain file, the compressed file and
    // the saver with its backup. Each result is searched for the passwords and then read into an
    // empty model, which shows that the values were protected and not lost.
    void passwordsAreProtectedInTheFileAndItsBackups()
    {
        DataStore store;
        store.setSecretCodec(m_codec);
        fillPasswords(store);
        const QString target = path("data.json");
        QVERIFY(JsonPersistence::saveToFile(store, target));
        const QByteArray bytes = readFile(target);
        verifyNoPasswordIn(bytes);
        const QJsonObject root = fileObject(target);
        // "Z2VoZWlt" reversed behind the prefix. The exact text shows that the Base64 form is what
        // gets protected, not the decoded password.
        QCOMPARE(root.value("email_settings")["email_password"].toString(), QStringLiteral("fake:tlWZoV2Z"));
        QCOMPARE(root.value("proxy_settings")["password"].toString(),
                 QStringLiteral("fake:") + FakeCodec::reversed(ProxyPassword));
        // The other keys are written as they are.
        QCOMPARE(root.value("email_settings")["email_user"].toString(), QStringLiteral("hotel"));
        QCOMPARE(root.value("proxy_settings")["username"].toString(), QStringLiteral("anna"));
        // The model keeps the form its readers decode.
        QCOMPARE(store.settings(ModelData::EmailSettings).value("email_password").toString(), MailPassword);

        // Read back, the model holds the Base64 form again.
        DataStore back;
        back.setSecretCodec(m_codec);
        QVERIFY(JsonPersistence::loadFromFile(back, target));
        QCOMPARE(back.settings(ModelData::EmailSettings).value("email_password").toString(), MailPassword);
        QCOMPARE(back.settings(ModelData::ProxySettings).value("password").toString(), ProxyPassword);
        QCOMPARE(back.settings(ModelData::ProxySettings).value("host").toString(), QStringLiteral("proxy.local"));

        // The compressed form and the background saver with its backup copy.
        const QString compressed = path("data.zqdb");
        QVERIFY(JsonPersistence::saveCompressed(store, compressed));
        // Unpacked before the search, because compressed bytes would hide a password that was
        // written in the clear.
        verifyNoPasswordIn(qUncompress(readFile(compressed)));
        DataStore fromCompressed;
        fromCompressed.setSecretCodec(m_codec);
        QVERIFY(JsonPersistence::loadCompressed(fromCompressed, compressed));
        QCOMPARE(fromCompressed.settings(ModelData::EmailSettings).value("email_password").toString(), MailPassword);

        AsyncDataSaver::Request request;
        request.targetPath = path("saved.json");
        request.withBackup = true;
        request.backupFolder = path("backups");
        // The codec is passed beside the snapshot as a raw pointer; m_codec keeps it alive during
        // the call.
        const AsyncDataSaver::Outcome outcome = AsyncDataSaver::writeNow(JsonPersistence::snapshot(store), request,
                                                                           nullptr, m_codec.get());
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        verifyNoPasswordIn(readFile(request.targetPath));
        const QStringList backups = QDir(request.backupFolder).entryList(QDir::Files);
        // Also guards first() below, which must not be called on an empty list: a failed QCOMPARE
        // leaves the test here.
        QCOMPARE(backups.size(), 1);
        const QString backup = QDir(request.backupFolder).filePath(backups.first());
        verifyNoPasswordIn(readFile(backup));
        DataStore restored;
        restored.setSecretCodec(m_codec);
        // The return value is the path of the copy that was restored, so this proves that the data
        // came from the backup and not from saved.json.
        QCOMPARE(BackupRotation::restoreNewestReadable(restored, { request.backupFolder }), backup);
        QCOMPARE(restored.settings(ModelData::ProxySettings).value("password").toString(), ProxyPassword);
    }

    void olderBase64FormIsReadAndProtectedAtTheNextSave()
    {
        const QString target = path("older.json");
        // Written by hand, because a save would already protect the values. Neither password has
        // the "fake:" prefix, so the codec does not take them for protected.
        writeJson(target, QJsonObject {
            { "rooms", QJsonArray { QJsonObject { { "id", 1 }, { "name", "101" } } } },
            { "email_settings", QJsonObject { { "email_user", "hotel" }, { "email_password", MailPassword } } },
            { "proxy_settings", QJsonObject { { "host", "proxy.local" }, { "password", ProxyPassword } } },
        });
        DataStore store;
        store.setSecretCodec(m_codec);
        QVERIFY(JsonPersistence::loadFromFile(store, target));
        QCOMPARE(store.settings(ModelData::EmailSettings).value("email_password").toString(), MailPassword);
        QCOMPARE(store.settings(ModelData::ProxySettings).value("password").toString(), ProxyPassword);

        // Saved over the file it was loaded from, so the unprotected form is gone from that path
        // afterwards.
        QVERIFY(JsonPersistence::saveToFile(store, target));
        verifyNoPasswordIn(readFile(target));
        QVERIFY(m_codec->isProtected(fileObject(target).value("email_settings")["email_password"].toString()));
        QVERIFY(m_codec->isProtected(fileObject(target).value("proxy_settings")["password"].toString()));
    }

    void withoutProtectionNothingIsWritten_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("no codec handed in") << false;
        QTest::newRow("protecting fails") << true;
    }

    void withoutProtectionNothingIsWritten()
    {
        QFETCH(bool, installed);
        // In the first row the flag stays false and the codec is not handed over at all; in the
        // second the model has a codec whose protect() refuses.
        m_codec->failing = installed;
        DataStore store;
        if (installed)
            store.setSecretCodec(m_codec);
        fillPasswords(store);
        const QString target = path("unprotected.json");
        // With a codec the warning must also pass on the reason that protect() gave; without one
        // it says that no protection is set up.
        const QRegularExpression said(installed ? QStringLiteral("kann nicht geschützt werden.*kein Schlüssel")
                                                : QStringLiteral("Kein Schutz für Kennwörter eingerichtet"));
        // Each call covers a single message, and one that does not arrive fails the test. Two
        // calls therefore demand two warnings, one for each password.
        QTest::ignoreMessage(QtWarningMsg, said);
        QTest::ignoreMessage(QtWarningMsg, said);
        // The save still succeeds: a password that cannot be protected must not keep the rest of
        // the data from being written.
        QVERIFY(JsonPersistence::saveToFile(store, target));

        const QByteArray bytes = readFile(target);
        verifyNoPasswordIn(bytes);
        const QJsonObject root = fileObject(target);
        // The key is left out altogether, not written as an empty string, while its neighbours in
        // the same group stay.
        QVERIFY(!root.value("email_settings").toObject().contains("email_password"));
        QVERIFY(!root.value("proxy_settings").toObject().contains("password"));
        QCOMPARE(root.value("email_settings")["smtp_server"].toString(), QStringLiteral("mail.example.org"));
        QCOMPARE(root.value("proxy_settings")["username"].toString(), QStringLiteral("anna"));
        // The model keeps its passwords; only the file goes without.
        QCOMPARE(store.settings(ModelData::EmailSettings).value("email_password").toString(), MailPassword);
    }

    void emptyPasswordsStayEmpty()
    {
        DataStore store; // no codec: nothing to hide, so nothing to say
        store.setSettings(ModelData::EmailSettings, { { QStringLiteral("email_password"), QString() } });
        const QString target = path("empty.json");
        QVERIFY(JsonPersistence::saveToFile(store, target));
        // The default tells an empty string from an absent key: if the key were dropped,
        // toString() would return "missing" and the comparison would fail.
        QCOMPARE(fileObject(target).value("email_settings")["email_password"].toString(QStringLiteral("missing")),
                 QString());
        // This group was never set, so the save must not invent a password key for it.
        QVERIFY(!fileObject(target).value("proxy_settings").toObject().contains("password"));
    }

    void valueThatCannotBeOpenedIsKeptAsStored()
    {
        const QString target = path("broken.json");
        writeJson(target, QJsonObject {
            { "email_settings", QJsonObject { { "email_password", "fake:BROKEN" } } },
        });
        // The warning has to name group and key and repeat the reason from unprotect(). The load
        // itself still succeeds.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("email_settings/email_password kann nicht geöffnet werden.*beschädigt")));
        DataStore store;
        store.setSecretCodec(m_codec);
        QVERIFY(JsonPersistence::loadFromFile(store, target));
        QCOMPARE(store.settings(ModelData::EmailSettings).value("email_password").toString(), QStringLiteral("fake:BROKEN"));
        // Written back unchanged, not lost and not protected twice.
        QVERIFY(JsonPersistence::saveToFile(store, target));
        // Protecting the stored text once more would have given "fake:NEKORB:ekaf".
        QCOMPARE(fileObject(target).value("email_settings")["email_password"].toString(), QStringLiteral("fake:BROKEN"));
    }

    // Each model writes and reads with its own codec; one handed to a
    // model reaches no other.
    void twoModelsKeepTheirOwnCodecs()
    {
        DataStore withCodec;
        withCodec.setSecretCodec(m_codec);
        DataStore without;
        fillPasswords(withCodec);
        fillPasswords(without);
        const QString protectedFile = path("with.json");
        const QString bareFile = path("without.json");
        // Both warnings belong to the model without a codec, which has two passwords to leave out.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Kein Schutz für Kennwörter")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Kein Schutz für Kennwörter")));
        QVERIFY(JsonPersistence::saveToFile(without, bareFile));
        QVERIFY(JsonPersistence::saveToFile(withCodec, protectedFile));
        QVERIFY(!fileObject(bareFile).value("email_settings").toObject().contains("email_password"));
        QCOMPARE(fileObject(protectedFile).value("email_settings")["email_password"].toString(),
                 QStringLiteral("fake:tlWZoV2Z"));

        // The protected file read into a model without a codec stays as stored.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Kein Schutz.*bleibt")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Kein Schutz.*bleibt")));
        QVERIFY(JsonPersistence::loadFromFile(without, protectedFile));
        // This model held the Base64 form from fillPasswords() until now, so the prefixed text
        // shows that the load replaced it with what the file contains.
        QCOMPARE(without.settings(ModelData::EmailSettings).value("email_password").toString(),
                 QStringLiteral("fake:tlWZoV2Z"));
        // Neither saving nor loading a protected file gives this model a codec, and the other
        // model still holds the very object it was handed.
        QVERIFY(!without.secretCodec());
        QCOMPARE(withCodec.secretCodec().get(), m_codec.get());
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestSettingsSecrets)
#include "TestSettingsSecrets.moc"
