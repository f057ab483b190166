/*
 * Checks how the mail page shows stored settings and how its edits travel to the store and on to
 * the data file. The password is the special case: the page shows a hint in its place, the store
 * keeps it in base64, and the file gets what the secret codec made of it. SealingCodec replaces
 * the real codec so that the protected form is easy to find in the file. Tests that save use the
 * settings window and wait for its delayed write.
 */
#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "settings_ui/emailpage.h"

#include <QTest>

namespace {

// Seals without a way back: enough to see the file never holds the password.
class SealingCodec : public SecretCodec
{
public:
    bool isProtected(const QString &text) const override { return text.startsWith(QLatin1String("sealed:")); }
    // Keeps just the length of the value: six characters become "sealed:6". The prefix is what
    // isProtected() looks for, so a value sealed here is recognised as protected.
    bool protect(const QString &value, QString &stored, QString &) const override
    {
        stored = QStringLiteral("sealed:%1").arg(value.size());
        return true;
    }
    // Reports failure with an error text and leaves the value untouched, so nothing sealed can be
    // read back in a test.
    bool unprotect(const QString &, QString &, QString &error) const override
    {
        error = QStringLiteral("versiegelt");
        return false;
    }
};

// The text is encoded as UTF-8 first, so umlauts count as two bytes. "ab" gives "YWI=".
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

class TestEmailPage : public QObject
{
    Q_OBJECT

private slots:
    void showsStoredValues_data();
    void showsStoredValues();
    void storedPasswordIsNeverShown();
    void typedPasswordReachesTheFileOnlyProtected();
    void encryptionChoiceIsSaved();
};

// Rows with an empty map check what the page shows if nothing is stored; the others store a single
// key and look at the control of the same name.
void TestEmailPage::showsStoredValues_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("no server") << QVariantMap() << "smtp_server" << QVariant(QString());
    QTest::newRow("port 587") << QVariantMap() << "smtp_port" << QVariant(587);
    QTest::newRow("tls") << QVariantMap() << "email_tls" << QVariant(true);
    QTest::newRow("server") << QVariantMap{{"smtp_server", "mail.example.org"}} << "smtp_server"
                            << QVariant(QStringLiteral("mail.example.org"));
    // Ports outside 1 to 65535 are moved to the nearer limit when shown: 0 becomes 1 and 70000
    // becomes 65535.
    QTest::newRow("port 0") << QVariantMap{{"smtp_port", 0}} << "smtp_port" << QVariant(1);
    QTest::newRow("port 70000") << QVariantMap{{"smtp_port", 70000}} << "smtp_port" << QVariant(65535);
    QTest::newRow("user") << QVariantMap{{"email_user", "hotel@example.org"}} << "email_user"
                          << QVariant(QStringLiteral("hotel@example.org"));
    QTest::newRow("tls off") << QVariantMap{{"email_tls", false}} << "email_tls" << QVariant(false);
    QTest::newRow("encryption by the port") << QVariantMap() << "email_encryption"
                                            << QVariant(QStringLiteral("Automatisch (Port 465: SSL/TLS, sonst STARTTLS)"));
    // The store holds a short token while the combo box shows a label, so "ssl" has to be
    // translated on the way in. A token without a label falls back to the automatic choice.
    QTest::newRow("implicit TLS") << QVariantMap{{"email_encryption", "ssl"}} << "email_encryption"
                                  << QVariant(QStringLiteral("SSL/TLS (Port 465)"));
    QTest::newRow("unknown choice") << QVariantMap{{"email_encryption", "rot13"}} << "email_encryption"
                                    << QVariant(QStringLiteral("Automatisch (Port 465: SSL/TLS, sonst STARTTLS)"));
}

void TestEmailPage::showsStoredValues()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, key);
    QFETCH(QVariant, shown);
    DataStore store;
    store.setSettings(ModelData::EmailSettings, stored);
    EmailPage page(&store);
    page.load();
    QCOMPARE(shownValue(page.findChild<QWidget *>(key)), shown);
    // A clamped port or an unknown token differs from what is stored, but loading it must not mark
    // the page as edited.
    QVERIFY(!page.hasEdits());
}

void TestEmailPage::storedPasswordIsNeverShown()
{
    DataStore store;
    store.setSettings(ModelData::EmailSettings, {{QStringLiteral("email_password"), base64(QStringLiteral("geheim"))}});
    EmailPage page(&store);
    page.load();
    auto *field = page.findChild<QLineEdit *>(QStringLiteral("email_password"));
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QVERIFY(field->text().isEmpty());
    // The hint tells the user that a password exists although the field itself is empty.
    QCOMPARE(field->placeholderText(), EmailPage::storedPasswordHint());
    // Passing through the field keeps the stored password.
    field->setFocus();
    // Return ends editing in an empty field. If that counted as an edit, the empty text would
    // replace the stored password.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!page.hasEdits());
}

void TestEmailPage::typedPasswordReachesTheFileOnlyProtected()
{
    SettingsFixture f(std::make_shared<SealingCodec>());
    f.open();
    SettingsPage *page = f.choose("E-Mail-Versand");
    QVERIFY(page);
    const QString password = QStringLiteral("Gästehaus-2025!");
    // Both fields are set before the apply delay has passed, so the two edits are expected to end
    // in a single write.
    userSets(page->findChild<QLineEdit *>(QStringLiteral("email_password")), password);
    userSets(page->findChild<QLineEdit *>(QStringLiteral("smtp_server")), QStringLiteral("mail.example.org"));
    QTRY_COMPARE_WITH_TIMEOUT(f.writes, 1, 2000);

    // The model keeps the form every reader decodes.
    QCOMPARE(f.store.settings(ModelData::EmailSettings).value(QStringLiteral("email_password")),
             QVariant(base64(password)));
    // The file is read after the write has been counted. It must hold the sealed form and neither
    // of the two readable ones, the UTF-8 text and its base64.
    const QByteArray file = f.fileBytes();
    QVERIFY(file.contains("\"sealed:"));
    QVERIFY(!file.contains(password.toUtf8()));
    QVERIFY(!file.contains(base64(password).toLatin1()));
}

void TestEmailPage::encryptionChoiceIsSaved()
{
    SettingsFixture f;
    f.open();
    SettingsPage *page = f.choose("E-Mail-Versand");
    QVERIFY(page);
    userSets(page->findChild<QComboBox *>(QStringLiteral("email_encryption")), QStringLiteral("SSL/TLS (Port 465)"));
    QTRY_COMPARE_WITH_TIMEOUT(f.writes, 1, 2000);
    // The label chosen in the combo box is stored as its token, the reverse of the translation
    // made when loading.
    QCOMPARE(f.store.settings(ModelData::EmailSettings).value(QStringLiteral("email_encryption")),
             QVariant(QStringLiteral("ssl")));
}

QUELMONT_TEST_MAIN(TestEmailPage)
#include "TestEmailPage.moc"
