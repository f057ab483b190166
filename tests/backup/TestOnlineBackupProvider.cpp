// The three online destinations: sign-in state from the stored tokens,
// which are kept protected, and the fixed answers of every operation.

#include "backup/onlinebackupprovider.h"
#include "support/testmain.h"

#include "backuptesting.h"
#include "users/secretprotector.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace BackupTesting;

namespace {

// Runs the three online providers through the same checks, with their sign-in state prepared in
// the settings store and their answers caught by signal spies. Tests write tokens with storeTokens
// under the provider's id and then build the provider with make, which returns a OneDriveProvider
// for any id other than the two it compares. The store is shared by all of them, so it is cleared
// before each test and again inside loops that change the state.
std::unique_ptr<OnlineBackupProvider> make(const QString &id)
{
    if (id == QLatin1String("google_drive"))
        return std::make_unique<GoogleDriveProvider>();
    if (id == QLatin1String("dropbox"))
        return std::make_unique<DropboxProvider>();
    return std::make_unique<OneDriveProvider>();
}

// An invalid QVariant leaves its key out altogether, so a test can create a missing token or a
// missing expiry and not just an empty one. The group has to be the provider's id, as that is
// where the provider looks.
void storeTokens(const QString &group, const QVariant &access, const QVariant &expires)
{
    const auto store = CloudBackupKeys::openStore();
    store->beginGroup(group);
    if (access.isValid())
        store->setValue(QStringLiteral("access_token"), access);
    if (expires.isValid())
        store->setValue(QStringLiteral("expires_at"), expires);
    store->endGroup();
}

} // namespace

class TestOnlineBackupProvider : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearStore(); }

    // The limit is exclusive: 61 seconds left count as signed in, 60 do not. A token without an
    // expiry is treated as expired, and an expiry without a token does not help either.
    void signedInOnlyWithATokenValidForAMinuteMore_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("expiresInSeconds"); // 0: no expiry stored
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("61 s left") << "tok" << 61 << true;
        QTest::newRow("60 s left") << "tok" << 60 << false;
        QTest::newRow("no expiry") << "tok" << 0 << false;
        QTest::newRow("no token") << "" << 3600 << false;
        QTest::newRow("protected token") << "PROTECTED" << 3600 << true;
    }
    void signedInOnlyWithATokenValidForAMinuteMore()
    {
        QFETCH(QString, token);
        QFETCH(int, expiresInSeconds);
        QFETCH(bool, signedIn);
        // Protected text is made at run time, so the row holds only a marker for it.
        if (token == QLatin1String("PROTECTED"))
            token = SecretProtector().protect(QStringLiteral("tok"));
        // Read back within the same second: 61 s left is still more than a
        // minute, 60 s is not.
        const QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds);
        for (const QString id : {"google_drive", "dropbox", "onedrive"}) {
            // init runs once per row, not per provider, so the loop has to empty the store itself.
            clearStore();
            // An empty token or an expiry of 0 becomes an invalid QVariant, and storeTokens then
            // writes no key for it.
            storeTokens(id, token.isEmpty() ? QVariant() : QVariant(token),
                        expiresInSeconds ? QVariant(expiry) : QVariant());
            const auto provider = make(id);
            QCOMPARE(provider->isAuthenticated(), signedIn);
            if (signedIn)
                QCOMPARE(provider->accessToken(), QStringLiteral("tok"));
        }
    }

    void aDamagedProtectedTokenCountsAsNone()
    {
        // The expiry is a day ahead, so only the token can be the reason for not being signed in.
        // The stored text must not be handed out as if it were the token.
        storeTokens(QStringLiteral("dropbox"), QStringLiteral("qsp2:AAAA"), QDateTime::currentDateTimeUtc().addDays(1));
        DropboxProvider provider;
        QVERIFY(provider.accessToken().isEmpty());
        QVERIFY(!provider.isAuthenticated());
    }

    // The store starts empty, so the keys found afterwards were written by signOut. They have to
    // be present with empty values; removing them would fail the contains checks.
    void signOutWritesEmptyTokens()
    {
        GoogleDriveProvider provider;
        QSignalSpy auth(&provider, &CloudBackupProvider::authFinished);
        provider.signOut();
        QCOMPARE(auth.count(), 1);
        QCOMPARE(auth.at(0).at(0).toBool(), true);
        QCOMPARE(auth.at(0).at(1).toString(), QStringLiteral("Google Drive abgemeldet."));
        const auto store = CloudBackupKeys::openStore();
        store->beginGroup(QStringLiteral("google_drive"));
        QVERIFY(store->contains(QStringLiteral("access_token")));
        QVERIFY(store->contains(QStringLiteral("refresh_token")));
        QVERIFY(store->contains(QStringLiteral("expires_at")));
        QCOMPARE(store->value(QStringLiteral("access_token")).toString(), QString());
        QCOMPARE(store->value(QStringLiteral("refresh_token")).toString(), QString());
        // The key exists, but its value must not read as a date, so no expiry remains.
        QVERIFY(!store->value(QStringLiteral("expires_at")).toDateTime().isValid());
    }

    // The name is the one used inside the messages, the display text is what displayName returns.
    // They are equal in these rows but are checked separately.
    void everyOperationAnswersWithItsFixedText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("display");
        QTest::newRow("google") << "google_drive" << "Google Drive" << "Google Drive";
        QTest::newRow("dropbox") << "dropbox" << "Dropbox" << "Dropbox";
        QTest::newRow("onedrive") << "onedrive" << "OneDrive" << "OneDrive";
    }
    void everyOperationAnswersWithItsFixedText()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, display);
        // Both sign-in states are run for each provider, because the state selects the text of
        // every operation except authenticate.
        for (const bool signedIn : {false, true}) {
            clearStore();
            if (signedIn)
                storeTokens(id, QStringLiteral("tok"), QDateTime::currentDateTimeUtc().addDays(1));
            const auto provider = make(id);
            QCOMPARE(provider->providerId(), id);
            QCOMPARE(provider->displayName(), display);
            QCOMPARE(provider->isAuthenticated(), signedIn);
            // The spies are attached before the first call, since signals emitted earlier would be
            // lost to them.
            QSignalSpy auth(provider.get(), &CloudBackupProvider::authFinished);
            QSignalSpy upProgress(provider.get(), &CloudBackupProvider::uploadProgress);
            QSignalSpy up(provider.get(), &CloudBackupProvider::uploadFinished);
            QSignalSpy down(provider.get(), &CloudBackupProvider::downloadFinished);
            QSignalSpy list(provider.get(), &CloudBackupProvider::listFinished);
            QSignalSpy removed(provider.get(), &CloudBackupProvider::deleteFinished);

            provider->authenticate();
            provider->upload(QStringLiteral("/x/d.json"), QStringLiteral("b.json"));
            provider->download(QStringLiteral("b.json"), QStringLiteral("/x/r.json"));
            provider->listBackups();
            provider->deleteBackup(QStringLiteral("b.json"));

            QCOMPARE(auth.count(), 1);
            QCOMPARE(auth.at(0).at(0).toBool(), false);
            // The same answer in both states: a stored valid token does not turn authenticate into
            // a success.
            QCOMPARE(auth.at(0).at(1).toString(),
                     name + QStringLiteral("-Authentifizierung erfordert Browser-Setup.\n"
                                           "Bitte in den Einstellungen konfigurieren."));
            QCOMPARE(upProgress.count(), 0);
            const QString notSignedIn = QStringLiteral("Nicht authentifiziert bei %1.").arg(name);
            // Builds the expected text for one operation. Signed in, Dropbox and Upload give
            // "Dropbox-Upload ist ein Platzhalter (OAuth2 erforderlich)."; signed out, the
            // operation does not appear in the text. The conversion from UTF-8 matters for the
            // umlaut in "Löschen".
            const auto text = [&](const char *operation) {
                return signedIn ? QStringLiteral("%1-%2 ist ein Platzhalter (OAuth2 erforderlich).")
                                      .arg(name, QString::fromUtf8(operation))
                                : notSignedIn;
            };
            QCOMPARE(up.count(), 1);
            QCOMPARE(up.at(0).at(0).toBool(), false);
            QCOMPARE(up.at(0).at(1).toString(), text("Upload"));
            QCOMPARE(down.at(0).at(0).toBool(), false);
            QCOMPARE(down.at(0).at(1).toString(), text("Download"));
            QCOMPARE(list.count(), 1);
            QCOMPARE(list.at(0).at(0).toBool(), false);
            QVERIFY(list.at(0).at(1).value<QList<CloudBackupEntry>>().isEmpty());
            // The text is the third argument here, because listFinished carries the entries in
            // second place.
            QCOMPARE(list.at(0).at(2).toString(), text("Listen"));
            QCOMPARE(removed.at(0).at(0).toBool(), false);
            QCOMPARE(removed.at(0).at(1).toString(), text("Löschen"));
            // Still signed in: authenticate changed nothing.
            QCOMPARE(provider->isAuthenticated(), signedIn);
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included at
// its end.
QUELMONT_TEST_GUILESS_MAIN(TestOnlineBackupProvider)
#include "TestOnlineBackupProvider.moc"
