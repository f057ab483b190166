// The SMTP client against a real SMTP server (aiosmtpd, STARTTLS with a
// test CA) and a scripted one for replies a real server does not give.
// Python's email package reads what arrived.

#include "documents/smtpclient.h"
#include "smtpservers.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Serves as login and as sender address: the tests expect it in the envelope and the From header,
// and its domain in the Message-ID.
const QString Login = QStringLiteral("hotel@example.org");
// The umlaut and the blank make sure that the password passes as UTF-8 through the stored setting
// and the login.
const QString Password = QStringLiteral("Kennwört 7");
// Too long for a single encoded word in a mail header, which may have 75 characters at most, so
// the subject has to be split without tearing a multi-byte character apart.
const QString German = QStringLiteral("Ihre Rechnung für „Zimmer Grünblick“ – Übernachtung vom 3. März (€ 420,00)");

// The settings hold the password as Base64 of its UTF-8 bytes, and configure() expects it in that
// form.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// An empty password stays an empty string, which on a new client means that no login takes place.
// TLS is on unless the caller turns it off.
QVariantMap settingsFor(int port, bool tls = true, const QString &password = Password)
{
    return { { "smtp_server", "127.0.0.1" }, { "smtp_port", port }, { "email_user", Login },
             { "email_password", password.isEmpty() ? QString() : base64(password) }, { "email_tls", tls } };
}

// Repeats the rule the client is held to: the machine's name is used if it consists of ASCII
// letters, digits, dots and hyphens and begins and ends with a letter or digit. A name such as
// front_desk, with its underscore, gives localhost.
QString expectedEhloName()
{
    const QString host = QSysInfo::machineHostName();
    static const QRegularExpression Name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return Name.match(host).hasMatch() ? host : QStringLiteral("localhost");
}

// Waits for the one `finished` of a started exchange.
QPair<bool, QString> outcome(QSignalSpy &finished, int timeoutMs = 20000)
{
    // The signal may already have arrived, and wait() would then sit out its whole timeout for
    // another one, so the recorded signals are looked at first.
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        return { false, QStringLiteral("<no finished signal>") };
    // The entry is read but left in the spy, so callers can still check that there was exactly
    // one. A spy used for a second exchange has to be emptied before.
    return { finished.first().at(0).toBool(), finished.first().at(1).toString() };
}

// A received text part with LF line ends and without the final one.
QString asWritten(QString text)
{
    // Line ends are converted first, so the final one is a single character by the time chop(1)
    // removes it.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The fixed seed gives the same bytes on every run. They range over all values from 0 to 255, so
// control characters and line ends inside the attachment have to survive the transport.
QByteArray fakePdf(int size)
{
    QByteArray bytes("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    QRandomGenerator random(42);
    while (bytes.size() < size)
        bytes.append(char(random.bounded(256)));
    // The loop adds single bytes and stops at the exact size, so this cuts something off just when
    // the size asked for is smaller than the 15 bytes of the header.
    bytes.resize(size);
    return bytes;
}

} // namespace

// Tests that talk to a server start one of their own, so the events or commands they count come
// from their own exchange. Shared between tests are the temporary folder and the certificates made
// in initTestCase().
class TestSmtpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void configureReadsTheEmailSettings_data();
    void configureReadsTheEmailSettings();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();
    void sendsPdfOverStartTls();
    void encryptionByPortOrChoice_data();
    void encryptionByPortOrChoice();
    void sendsPdfOverImplicitTls();
    void textOnlyMessages_data();
    void textOnlyMessages();
    void certificateAndStartTlsFailures_data();
    void certificateAndStartTlsFailures();
    void serverRefusals_data();
    void serverRefusals();
    void plainLoginOnLoopback();
    void testConnection();
    void scriptedReplies_data();
    void scriptedReplies();
    void multiLineRepliesAreReadToTheEnd();
    void runsWithoutBlockingAndTimesOut();
    void destroyingTheClientStopsTheExchange();
    void unreachableServer();

private:
    QString dir(const QString &name);
    bool startServer(AiosmtpdServer &server, const QString &name, const QStringList &options);
    // Root of the folders handed out by dir(); QTemporaryDir removes it with its contents when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    TestCertificates m_certs;
};

// Qt Test runs this before the first test, and a failure here keeps the other tests from running.
// The certificates are made once and used by the TLS tests.
void TestSmtpClient::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Outside tools: missing ones fail here rather than skip.
    QVERIFY2(!pythonWithAiosmtpd().isEmpty(), "python3 with aiosmtpd (python3-aiosmtpd) is not installed");
    QString error;
    QVERIFY2(m_certs.create(dir("certs"), &error), qPrintable(error));
}

// Creates the folder on first use and leaves an existing one as it is, so both PDF tests can put
// their files into "attachments".
QString TestSmtpClient::dir(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(path);
    return path;
}

// Prints the server's error itself, because the caller's QVERIFY would report no more than a false
// result. The name becomes the server's folder below m_dir.
bool TestSmtpClient::startServer(AiosmtpdServer &server, const QString &name, const QStringList &options)
{
    QString error;
    const bool ok = server.start(dir(name), options, &error);
    if (!ok)
        qWarning().noquote() << error;
    return ok;
}

void TestSmtpClient::configureReadsTheEmailSettings_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("password");

    // Shows the defaults that the invalid ports below fall back to as well: port 587 with TLS on.
    QTest::newRow("nothing set: no server of our own") << QVariantMap{} << "" << 587 << "" << true << false;
    // Blanks around the server name are removed, and a port stored as text is read as a number.
    QTest::newRow("everything") << QVariantMap{ { "smtp_server", " mail.example.org " }, { "smtp_port", "2525" },
                                                { "email_user", "a@b.de" }, { "email_password", base64("x") },
                                                { "email_tls", false } }
                                << "mail.example.org" << 2525 << "a@b.de" << false << true;
    QTest::newRow("port not a number") << QVariantMap{ { "smtp_port", "abc" } } << "" << 587 << "" << true << false;
    // The highest TCP port is 65535, so 70000 is treated like text that is no number.
    QTest::newRow("port out of range") << QVariantMap{ { "smtp_port", 70000 } } << "" << 587 << "" << true << false;
}

void TestSmtpClient::configureReadsTheEmailSettings()
{
    QFETCH(QVariantMap, settings);
    SmtpClient client;
    client.configure(settings);
    QTEST(client.server(), "server");
    QTEST(client.port(), "port");
    QTEST(client.user(), "user");
    QTEST(client.useTls(), "tls");
    QTEST(client.hasPassword(), "password");

    // An empty stored password keeps the one already set.
    if (client.hasPassword()) {
        client.configure({ { "email_password", QString() } });
        QVERIFY(client.hasPassword());
    }
}

// Several rows carry a CR or LF in an address or the subject. Sent as they are, these would end
// the command or header line, and the rest would count as a line of its own, such as a further
// RCPT TO or a Bcc header.
void TestSmtpClient::refusedBeforeConnecting_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("error");

    const QString guest = QStringLiteral("gast@example.org");
    const QVariantMap remote{ { "smtp_server", "mail.example.org" }, { "email_user", Login } };
    // Same unencrypted login as in plainLoginOnLoopback(), but to another host. That alone turns
    // it from accepted into refused.
    QVariantMap noTls = remote;
    noTls.insert("email_tls", false);
    noTls.insert("email_password", base64("geheim"));
    QVariantMap url = remote;
    // Slash and question mark cannot occur in a host name, so the setting is refused before any
    // lookup, and the error repeats the name as entered.
    url.insert("smtp_server", "mail.example.org/evil?x");
    QVariantMap badSender = remote;
    badSender.insert("email_user", "hotel@example.org\rRSET");

    QTest::newRow("no server") << QVariantMap{ { "email_user", Login } } << guest << "Hallo" << "SMTP nicht konfiguriert";
    QTest::newRow("no user") << QVariantMap{ { "smtp_server", "127.0.0.1" } } << guest << "Hallo" << "SMTP nicht konfiguriert";
    QTest::newRow("recipient with CR LF") << remote << "gast@example.org\r\nRCPT TO:<x@evil.org>" << "Hallo"
                                          << "Ungültige Empfängeradresse";
    QTest::newRow("recipient no address") << remote << "Gast Müller" << "Hallo" << "Ungültige Empfängeradresse";
    // An address with an umlaut would need the SMTPUTF8 extension on the server's side, so it
    // counts as invalid.
    QTest::newRow("recipient not ASCII") << remote << "müller@example.org" << "Hallo" << "Ungültige Empfängeradresse";
    QTest::newRow("subject with LF") << remote << guest << "Hallo\nBcc: x@evil.org"
                                     << "Der Betreff darf keinen Zeilenumbruch enthalten";
    QTest::newRow("sender with CR") << badSender << guest << "Hallo" << "Ungültige Absenderadresse";
    QTest::newRow("server is no host") << url << guest << "Hallo" << "Ungültiger SMTP-Server: mail.example.org/evil?x";
    QTest::newRow("login without TLS elsewhere")
        << noTls << guest << "Hallo"
        << "Anmeldung ohne TLS abgelehnt: Kennwörter werden nur verschlüsselt oder an diesen Rechner übertragen.";
}

void TestSmtpClient::refusedBeforeConnecting()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, recipient);
    QFETCH(QString, subject);
    QFETCH(QString, error);
    SmtpClient client;
    client.configure(settings);
    // The refusal is signalled from within sendMail(), so the spies have to exist before the call.
    QSignalSpy finished(&client, &SmtpClient::finished);
    QSignalSpy progress(&client, &SmtpClient::progress);

    QVERIFY(!client.sendMail(recipient, subject, QStringLiteral("Text")));
    // Told at once, and no exchange was started.
    QVERIFY(!client.isBusy());
    // Read without waiting: the signal must be there by the time sendMail() returns, once, and
    // with the same text as lastError().
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), error);
    QCOMPARE(client.lastError(), error);
    QVERIFY(progress.isEmpty());
}

// Follows one mail all the way: the client's signals, the server's log of the dialogue, the
// message as Python parses it, and finally the raw Base64 lines.
void TestSmtpClient::sendsPdfOverStartTls()
{
    AiosmtpdServer server;
    QVERIFY(startServer(server, "pdf", { "--cert", m_certs.path("loopback.pem"), "--key", m_certs.path("loopback.key"),
                                          "--auth", Login + ":" + Password }));
    // Blanks and an umlaut in the file name have to reach the recipient unchanged in the
    // attachment's name.
    const QString pdfPath = QDir(dir("attachments")).filePath(QStringLiteral("Rechnung RE-2024-0042 Müller.pdf"));
    const QByteArray pdf = fakePdf(100 * 1024);
    QFile file(pdfPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing writes out buffered data, so the client finds the complete file when it reads the
    // path.
    file.close();
    // A line with a single dot ends the message in SMTP, so lines that begin with a dot need care
    // on the way out and must arrive as they were written.
    const QString body = QStringLiteral("Guten Tag Frau Müller,\n\nanbei Ihre Rechnung.\n.\n.. zwei Punkte\nGrüße aus dem Grünblick");

    SmtpClient client;
    client.configure(settingsFor(server.port()));
    // Had this second call cleared the password, the login event expected below would be missing.
    client.configure({ { "smtp_server", "127.0.0.1" }, { "smtp_port", server.port() }, { "email_user", Login },
                       { "email_password", QString() } }); // keeps the password, TLS on by default
    // The server's certificate comes from the test CA, which the client has to be told to trust
    // before it sends.
    client.setCaCertificatesFile(m_certs.path("ca.pem"));
    QSignalSpy finished(&client, &SmtpClient::finished);
    QSignalSpy progress(&client, &SmtpClient::progress);
    QVERIFY(client.sendMail(QStringLiteral("gast@example.com"), German, body, pdfPath));
    const auto [ok, message] = outcome(finished);
    QVERIFY2(ok, qPrintable(message));
    QCOMPARE(message, QStringLiteral("E-Mail erfolgreich gesendet"));
    QCOMPARE(finished.size(), 1);
    QList<int> steps;
    for (const QList<QVariant> &signal : progress)
        steps << signal.at(0).toInt();
    // The whole list is compared, so a step that is missing, repeated or out of order fails.
    QCOMPARE(steps, (QList<int>{ 10, 20, 30, 40, 50, 60, 90, 100 }));

    // EHLO with our host name, before and after STARTTLS; the login only
    // over TLS; then the message and QUIT.
    const QList<QJsonObject> ehlos = server.events("ehlo");
    // After STARTTLS the client has to greet again, because what the server announced before the
    // handshake no longer counts.
    QCOMPARE(ehlos.size(), 2);
    QCOMPARE(ehlos.at(0).value("name").toString(), expectedEhloName());
    QCOMPARE(ehlos.at(1).value("tls").toBool(), true);
    const QList<QJsonObject> auths = server.events("auth");
    QCOMPARE(auths.size(), 1);
    QVERIFY(auths.first().value("ok").toBool());
    QVERIFY(auths.first().value("tls").toBool());
    const QList<QJsonObject> messages = server.events("message");
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().value("sender").toString(), Login);
    QCOMPARE(messages.first().value("recipients").toArray(), QJsonArray{ "gast@example.com" });
    // The server may log QUIT only after the client has reported success, so this is polled,
    // whereas the message must already be there.
    QTRY_COMPARE(server.events("quit").size(), 1);

    const QString eml = messages.first().value("file").toString();
    const QJsonObject parsed = AiosmtpdServer::parse(eml);
    QCOMPARE(parsed.value("content_type").toString(), QStringLiteral("multipart/mixed"));
    QCOMPARE(parsed.value("subject").toString(), German);
    QCOMPARE(parsed.value("from").toString(), Login);
    QCOMPARE(parsed.value("to").toString(), QStringLiteral("gast@example.com"));
    QCOMPARE(parsed.value("mime_version").toString(), QStringLiteral("1.0"));
    QVERIFY(parsed.value("date_valid").toBool());
    // The identifier has one @ sign, and the part after it is the domain of the sender address.
    QVERIFY2(QRegularExpression(QStringLiteral("^<[^@<>]+@example\\.org>$")).match(parsed.value("message_id").toString()).hasMatch(),
             qPrintable(parsed.value("message_id").toString()));
    // Python's parser reads broken mail without failing and lists what was wrong as defects, so an
    // empty list is a check of its own.
    QCOMPARE(parsed.value("defects").toArray(), QJsonArray());

    const QJsonArray parts = parsed.value("parts").toArray();
    QCOMPARE(parts.size(), 2);
    const QJsonObject text = parts.at(0).toObject();
    QCOMPARE(text.value("content_type").toString(), QStringLiteral("text/plain"));
    QCOMPARE(text.value("charset").toString(), QStringLiteral("utf-8"));
    QCOMPARE(asWritten(text.value("text").toString()), body);
    const QJsonObject attachment = parts.at(1).toObject();
    QCOMPARE(attachment.value("content_type").toString(), QStringLiteral("application/pdf"));
    QCOMPARE(attachment.value("disposition").toString(), QStringLiteral("attachment"));
    QCOMPARE(attachment.value("filename").toString(), QStringLiteral("Rechnung RE-2024-0042 Müller.pdf"));
    QCOMPARE(attachment.value("size").toInt(), pdf.size());
    // Size and hash stand in for the 100 KB of content, which is enough to notice a single changed
    // byte.
    QCOMPARE(attachment.value("sha256").toString(),
             QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(attachment.value("defects").toArray(), QJsonArray());

    // Base64 in lines of 76 characters, only the last one shorter.
    QFile raw(eml);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray content = raw.readAll();
    // 57 bytes give exactly 76 Base64 characters (57 / 3 x 4), so this is the first full line and
    // marks where the attachment starts in the raw message.
    const QByteArray first = pdf.left(57).toBase64();
    const qsizetype start = content.indexOf(first);
    QVERIFY(start > 0);
    // The block ends at the line break before the next boundary, which begins with two hyphens.
    const QList<QByteArray> lines = content.mid(start, content.indexOf("\r\n--", start) - start).split('\n');
    // 102400 bytes in groups of 57 make 1797 lines. The lower bound makes sure that the loop
    // really walks the attachment and not a short piece of it.
    QVERIFY(lines.size() > 1000);
    // Splitting at LF leaves a CR at the end of the lines, which trimmed() takes off before the
    // length is checked.
    for (int i = 0; i < lines.size() - 1; ++i)
        QCOMPARE(lines.at(i).trimmed().size(), 76);
    QVERIFY(lines.last().trimmed().size() <= 76);
}

// Port 465 stands for TLS from the first byte, the other ports for an upgrade by STARTTLS. An
// explicit "starttls" or "ssl" overrides the port, and other text counts as "auto".
void TestSmtpClient::encryptionByPortOrChoice_data()
{
    QTest::addColumn<QString>("encryption");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("implicit");
    QTest::newRow("auto, 465") << QStringLiteral("auto") << 465 << true;
    QTest::newRow("auto, 587") << QStringLiteral("auto") << 587 << false;
    QTest::newRow("auto, 25") << QStringLiteral("auto") << 25 << false;
    QTest::newRow("unknown text goes by the port") << QStringLiteral("") << 465 << true;
    QTest::newRow("STARTTLS chosen on 465") << QStringLiteral("starttls") << 465 << false;
    QTest::newRow("SSL/TLS chosen on 587") << QStringLiteral("ssl") << 587 << true;
}

void TestSmtpClient::encryptionByPortOrChoice()
{
    QFETCH(QString, encryption);
    QFETCH(int, port);
    QFETCH(bool, implicit);
    // The rule is checked twice, as the static function and through a configured client, so that
    // configure() is known to pass on both values.
    QCOMPARE(SmtpClient::usesImplicitTls(encryption, port), implicit);
    SmtpClient client;
    client.configure({ { "smtp_server", "127.0.0.1" }, { "smtp_port", port }, { "email_user", Login },
                       { "email_encryption", encryption } });
    QCOMPARE(client.implicitTls(), implicit);
    // Without TLS there is none to start with.
    client.configure({ { "smtp_server", "127.0.0.1" }, { "smtp_port", port }, { "email_user", Login },
                       { "email_encryption", encryption }, { "email_tls", false } });
    // Turning TLS off beats the other two settings, even an explicit "ssl" or port 465.
    QVERIFY(!client.implicitTls());
}

void TestSmtpClient::sendsPdfOverImplicitTls()
{
    AiosmtpdServer server;
    QVERIFY(startServer(server, "implicit", { "--cert", m_certs.path("loopback.pem"), "--key",
                                               m_certs.path("loopback.key"), "--auth", Login + ":" + Password,
                                               "--implicit-tls" }));
    const QString pdfPath = QDir(dir("attachments")).filePath(QStringLiteral("Rechnung RE-2025-0007.pdf"));
    const QByteArray pdf = fakePdf(20 * 1024);
    QFile file(pdfPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();

    // A STARTTLS client gets no plain greeting from a TLS port.
    SmtpClient upgrading;
    QVariantMap settings = settingsFor(server.port());
    // The port is whatever the test server listens on, so the kind of encryption is named outright
    // and not left to the port rule.
    settings.insert(QStringLiteral("email_encryption"), QStringLiteral("starttls"));
    upgrading.configure(settings);
    upgrading.setCaCertificatesFile(m_certs.path("ca.pem"));
    // Here both sides wait, the server for a TLS handshake and the client for a greeting, until
    // the client's timeout ends it. Two seconds keep that short.
    upgrading.setReplyTimeout(2);
    QSignalSpy refused(&upgrading, &SmtpClient::finished);
    // True means just that the exchange has started; the failure follows through the finished
    // signal.
    QVERIFY(upgrading.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Rechnung"), QStringLiteral("Hallo"),
                               pdfPath));
    QVERIFY(!outcome(refused).first);
    QCOMPARE(server.events("message").size(), 0);

    SmtpClient client;
    // Same server and settings, with the encryption as the one difference, so the failure above
    // comes from the choice of STARTTLS.
    settings.insert(QStringLiteral("email_encryption"), QStringLiteral("ssl"));
    client.configure(settings);
    client.setCaCertificatesFile(m_certs.path("ca.pem"));
    QSignalSpy finished(&client, &SmtpClient::finished);
    QVERIFY(client.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Ihre Rechnung"),
                            QStringLiteral("Guten Tag,\nanbei Ihre Rechnung."), pdfPath));
    const auto [ok, message] = outcome(finished);
    QVERIFY2(ok, qPrintable(message));

    // One EHLO only, already encrypted; the login over TLS.
    const QList<QJsonObject> ehlos = server.events("ehlo");
    QCOMPARE(ehlos.size(), 1);
    QVERIFY(ehlos.first().value("tls").toBool());
    const QList<QJsonObject> auths = server.events("auth");
    QCOMPARE(auths.size(), 1);
    QVERIFY(auths.first().value("ok").toBool());
    const QList<QJsonObject> messages = server.events("message");
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().value("tls").toBool());

    const QJsonObject parsed = AiosmtpdServer::parse(messages.first().value("file").toString());
    QCOMPARE(parsed.value("defects").toArray(), QJsonArray());
    const QJsonArray parts = parsed.value("parts").toArray();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).toObject().value("text").toString().trimmed(), QStringLiteral("Guten Tag,\nanbei Ihre Rechnung."));
    const QJsonObject attachment = parts.at(1).toObject();
    QCOMPARE(attachment.value("filename").toString(), QStringLiteral("Rechnung RE-2025-0007.pdf"));
    QCOMPARE(attachment.value("sha256").toString(),
             QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
}

// Both rows expect the mail to go out with its text even though no attachment can be added.
void TestSmtpClient::textOnlyMessages_data()
{
    QTest::addColumn<bool>("folderAsFile");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<int>("parts");
    // A path that is not there: one plain-text part. A path that exists but
    // cannot be read (a folder): the multipart message with its text only.
    QTest::newRow("no file") << false << "text/plain" << 1;
    QTest::newRow("unreadable file") << true << "multipart/mixed" << 1;
}

void TestSmtpClient::textOnlyMessages()
{
    QFETCH(bool, folderAsFile);
    AiosmtpdServer server;
    // The row's name, with hyphens for blanks, becomes the folder, so the server of each row has
    // one to itself.
    QVERIFY(startServer(server, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'), {}));
    // Collects the hard cases for quoted-printable: a lone dot, the equals sign that serves as
    // escape character, blanks at the end of a line, a leading dot, and a line of 120 characters,
    // which exceeds the limit of 76 and has to be broken and joined again.
    const QString body = QStringLiteral(".\nZeile mit = und Ümlaut   \n.Punkt am Anfang\n") + QString(120, QLatin1Char('x'));

    SmtpClient client;
    // Without TLS and password the dialogue is as short as it gets, which leaves the message
    // format as the only thing under test.
    client.configure(settingsFor(server.port(), false, QString()));
    QSignalSpy finished(&client, &SmtpClient::finished);
    const QString path = folderAsFile ? dir("a-folder") : m_dir.filePath("missing.pdf");
    QVERIFY(client.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Grüße"), body, path));
    const auto [ok, message] = outcome(finished);
    QVERIFY2(ok, qPrintable(message));
    QVERIFY(server.events("auth").isEmpty()); // no password, no login

    const QList<QJsonObject> messages = server.events("message");
    QCOMPARE(messages.size(), 1);
    const QJsonObject parsed = AiosmtpdServer::parse(messages.first().value("file").toString());
    QTEST(parsed.value("content_type").toString(), "contentType");
    QCOMPARE(parsed.value("subject").toString(), QStringLiteral("Grüße"));
    QCOMPARE(parsed.value("defects").toArray(), QJsonArray());
    const QJsonArray parts = parsed.value("parts").toArray();
    QTEST(int(parts.size()), "parts");
    QCOMPARE(parts.at(0)["encoding"].toString(), QStringLiteral("quoted-printable"));
    // Dots at the start of a line arrive as they were written.
    QCOMPARE(asWritten(parts.at(0)["text"].toString()), body);
}

// Trust in the issuer and the host name are checked separately: a certificate fails if its CA is
// unknown, and also if it was made out to another host.
void TestSmtpClient::certificateAndStartTlsFailures_data()
{
    QTest::addColumn<QString>("certificate"); // empty: STARTTLS not offered
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown CA") << "untrusted" << "TLS-Handshake fehlgeschlagen";
    QTest::newRow("other host name") << "elsewhere" << "TLS-Handshake fehlgeschlagen";
    QTest::newRow("no STARTTLS offered") << "" << "STARTTLS fehlgeschlagen";
}

void TestSmtpClient::certificateAndStartTlsFailures()
{
    QFETCH(QString, certificate);
    QStringList options{ "--auth", Login + ":" + Password, "--plain-auth" };
    // With no certificate the server cannot offer STARTTLS. The client is set to use TLS and has
    // to stop there instead of going on in the clear.
    if (!certificate.isEmpty())
        options << "--cert" << m_certs.path(certificate + ".pem") << "--key" << m_certs.path(certificate + ".key");
    AiosmtpdServer server;
    QVERIFY(startServer(server, "tls-" + certificate, options));

    SmtpClient client;
    client.configure(settingsFor(server.port()));
    client.setCaCertificatesFile(m_certs.path("ca.pem"));
    QSignalSpy finished(&client, &SmtpClient::finished);
    QVERIFY(client.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Hallo"), QStringLiteral("Text")));
    const auto [ok, message] = outcome(finished);
    QVERIFY(!ok);
    // The user is told at which step it failed, and lastError() keeps the same text after the
    // signal.
    QTEST(message, "error");
    QCOMPARE(client.lastError(), message);
    // The login never went out, though the server would have taken it in the clear.
    QVERIFY(server.events("auth").isEmpty());
    QVERIFY(server.events("mail").isEmpty());
    QVERIFY(server.events("message").isEmpty());
}

// A failed login gives a fixed message, while a refused recipient passes on the server's own reply
// with its code, since that names the reason.
void TestSmtpClient::serverRefusals_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("error");
    QTest::newRow("wrong password") << "falsch" << "gast@example.com" << "Authentifizierung fehlgeschlagen";
    QTest::newRow("recipient refused") << Password << "niemand@example.com"
                                       << "Server-Antwort: 550 5.1.1 <niemand@example.com>: Postfach unbekannt";
}

void TestSmtpClient::serverRefusals()
{
    QFETCH(QString, password);
    QFETCH(QString, recipient);
    AiosmtpdServer server;
    // The server knows one valid login and one address to refuse, so the same set of options
    // serves both rows.
    QVERIFY(startServer(server, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'),
                        { "--cert", m_certs.path("loopback.pem"), "--key", m_certs.path("loopback.key"), "--auth",
                          Login + ":" + Password, "--reject-rcpt", "niemand@example.com" }));
    SmtpClient client;
    client.configure(settingsFor(server.port(), true, password));
    client.setCaCertificatesFile(m_certs.path("ca.pem"));
    QSignalSpy finished(&client, &SmtpClient::finished);
    QVERIFY(client.sendMail(recipient, QStringLiteral("Hallo"), QStringLiteral("Text")));
    const auto [ok, message] = outcome(finished);
    QVERIFY(!ok);
    QTEST(message, "error");
    // In the second row login and sender are accepted, but without a valid recipient no message
    // may be delivered.
    QVERIFY(server.events("message").isEmpty());
}

void TestSmtpClient::plainLoginOnLoopback()
{
    AiosmtpdServer server;
    QVERIFY(startServer(server, "plain-login", { "--auth", Login + ":" + Password, "--plain-auth" }));
    SmtpClient client;
    // TLS is off, yet the password may go out because the server is on this machine; for another
    // host refusedBeforeConnecting() expects a refusal.
    client.configure(settingsFor(server.port(), false));
    QSignalSpy finished(&client, &SmtpClient::finished);
    QVERIFY(client.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Hallo"), QStringLiteral("Text")));
    const auto [ok, message] = outcome(finished);
    QVERIFY2(ok, qPrintable(message));
    // The dialogue without STARTTLS: greeting, EHLO, AUTH, MAIL, RCPT, DATA.
    const QList<QJsonObject> auths = server.events("auth");
    QCOMPARE(auths.size(), 1);
    QVERIFY(auths.first().value("ok").toBool());
    // Confirms that the login really went unencrypted, so the test does not pass by way of a quiet
    // upgrade.
    QVERIFY(!auths.first().value("tls").toBool());
    QCOMPARE(server.events("message").size(), 1);
}

void TestSmtpClient::testConnection()
{
    AiosmtpdServer server;
    QVERIFY(startServer(server, "probe", { "--cert", m_certs.path("loopback.pem"), "--key", m_certs.path("loopback.key"),
                                            "--auth", Login + ":" + Password }));
    // One client goes through three attempts: not configured, wrong password, right password. This
    // also shows that a failure leaves it fit for use.
    SmtpClient client;
    client.setCaCertificatesFile(m_certs.path("ca.pem"));
    QSignalSpy finished(&client, &SmtpClient::finished);

    QVERIFY(!client.testConnection());
    // takeFirst() empties the spy, so the next outcome() waits for a new signal instead of
    // returning this one.
    QCOMPARE(finished.takeFirst().at(1).toString(), QStringLiteral("SMTP-Server nicht konfiguriert"));

    client.configure(settingsFor(server.port(), true, QStringLiteral("falsch")));
    QVERIFY(client.testConnection());
    // Not const, because std::tie assigns the result of the third attempt to the same two names.
    auto [ok, message] = outcome(finished);
    QVERIFY(!ok);
    QCOMPARE(message, QStringLiteral("Authentifizierung fehlgeschlagen"));

    // The failed attempt is still in the spy, and outcome() would return it again.
    finished.clear();
    // The attempt with the wrong password may have ended with QUIT too, so the count from before
    // is the base for the check below.
    const int quits = server.events("quit").size();
    client.configure(settingsFor(server.port()));
    QVERIFY(client.testConnection());
    std::tie(ok, message) = outcome(finished);
    QVERIFY2(ok, qPrintable(message));
    QCOMPARE(message, QStringLiteral("Verbindung erfolgreich"));
    // A successful attempt clears the error left behind by the failed one.
    QVERIFY(client.lastError().isEmpty());
    QVERIFY(server.events("auth").last().value("ok").toBool());
    QVERIFY(server.events("auth").last().value("tls").toBool());
    QTRY_COMPARE(server.events("quit").size(), quits + 1);
    // The check of the connection ends after the login, with no sender and no message.
    QVERIFY(server.events("mail").isEmpty());
}

// An empty verb means that the greeting alone decides the row. The probe column chooses
// testConnection() over sendMail(), and an empty last command means that the client is not
// expected to get as far as sending one.
void TestSmtpClient::scriptedReplies_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("probe");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("lastCommand");

    QTest::newRow("greeting refused") << QByteArray("554 kein Dienst\r\n") << QByteArray() << QByteArray() << false
                                      << "Server-Antwort: 554 kein Dienst" << QByteArray();
    // Same greeting as in the row above, but testConnection() reports it in its own words and not
    // with the server's text.
    QTest::newRow("greeting refused, test") << QByteArray("554 kein Dienst\r\n") << QByteArray() << QByteArray() << true
                                            << "Server hat nicht mit 220 geantwortet" << QByteArray();
    // Whatever comes with the go-ahead, before the handshake, is never used.
    QTest::newRow("bytes after STARTTLS go-ahead")
        << QByteArray("220 bereit\r\n") << QByteArray("STARTTLS") << QByteArray("220 go ahead\r\n250 eingeschleust\r\n")
        << false << "STARTTLS fehlgeschlagen" << QByteArray("STARTTLS");
    QTest::newRow("STARTTLS refused") << QByteArray("220 bereit\r\n") << QByteArray("STARTTLS")
                                      << QByteArray("454 TLS nicht verfügbar\r\n") << false << "STARTTLS fehlgeschlagen"
                                      << QByteArray("STARTTLS");
}

void TestSmtpClient::scriptedReplies()
{
    QFETCH(QByteArray, verb);
    QFETCH(bool, probe);
    QFETCH(QByteArray, lastCommand);
    ScriptedSmtpServer server;
    QFETCH(QByteArray, greeting);
    server.greeting = greeting;
    // The reply has to offer STARTTLS, otherwise the client would give up before it sends the
    // command the rows are about.
    server.replies.insert("EHLO", { "250-scripted\r\n250 STARTTLS\r\n" });
    if (!verb.isEmpty()) {
        QFETCH(QByteArray, reply);
        server.replies.insert(verb, { reply });
    }
    // Greeting and replies are in place before the server listens, so the client cannot meet a
    // half-filled script.
    QVERIFY(server.listen());

    SmtpClient client;
    client.configure(settingsFor(server.port()));
    QSignalSpy finished(&client, &SmtpClient::finished);
    // Both calls return true, as the connection itself succeeds and the refusal comes later from
    // the script.
    QVERIFY(probe ? client.testConnection()
                  : client.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Hallo"), QStringLiteral("Text")));
    const auto [ok, message] = outcome(finished);
    QVERIFY(!ok);
    QTEST(message, "error");
    // Nothing after the failing step: no login, no envelope.
    for (const QByteArray &line : server.received) {
        QVERIFY2(!line.startsWith("AUTH") && !line.startsWith("MAIL"), line.constData());
    }
    if (!lastCommand.isEmpty()) {
        QVERIFY(!server.received.isEmpty());
        // The client may say goodbye after a failure but does not have to, so QUIT is accepted as
        // the last line too.
        QVERIFY(server.received.last().startsWith(lastCommand) || server.received.last() == "QUIT");
    }
}

void TestSmtpClient::multiLineRepliesAreReadToTheEnd()
{
    ScriptedSmtpServer server;
    // The EHLO reply arrives in three pieces, 50 ms apart.
    server.replies.insert("EHLO", { "250-scripted.example.org\r\n", "250-SIZE 1000000\r\n", "250 8BITMIME\r\n" });
    QVERIFY(server.listen());

    SmtpClient client;
    // With neither TLS nor login, MAIL is the command that comes directly after EHLO, which the
    // check of the order relies on.
    client.configure(settingsFor(server.port(), false, QString()));
    QSignalSpy finished(&client, &SmtpClient::finished);
    QVERIFY(client.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Hallo"), QStringLiteral("Text")));
    const auto [ok, message] = outcome(finished);
    QVERIFY2(ok, qPrintable(message));
    // At least four, because QUIT may or may not have arrived by the time the success is reported.
    QVERIFY(server.received.size() >= 4);
    QCOMPARE(server.received.at(0), "EHLO " + expectedEhloName().toLatin1());
    QVERIFY(server.received.at(1).startsWith("MAIL FROM:<hotel@example.org>"));
    // MAIL came only after the last line of the EHLO reply was out.
    QCOMPARE(server.piecesWrittenAt.at(1), 3);
    QCOMPARE(server.received.at(2), QByteArray("RCPT TO:<gast@example.com>"));
    QCOMPARE(server.received.at(3), QByteArray("DATA"));
}

void TestSmtpClient::runsWithoutBlockingAndTimesOut()
{
    ScriptedSmtpServer server;
    // Shorter than the client's timeout of one second, so the greeting still gets through and it
    // is the unanswered EHLO that runs into the timeout.
    server.greetingDelayMs = 800;
    server.replies.insert("EHLO", {}); // never answers
    QVERIFY(server.listen());

    SmtpClient client;
    client.configure(settingsFor(server.port()));
    client.setReplyTimeout(1);
    QSignalSpy finished(&client, &SmtpClient::finished);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(client.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Hallo"), QStringLiteral("Text")));
    // The greeting takes 800 ms, so returning within 700 ms proves that sendMail() did not wait
    // for it.
    QVERIFY(clock.elapsed() < 700); // back before the server has even greeted
    QVERIFY(client.isBusy());
    // A second mail waits for the first.
    QVERIFY(!client.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Hallo"), QStringLiteral("Text")));
    QCOMPARE(client.lastError(), QStringLiteral("Es wird bereits eine E-Mail gesendet"));
    // A mail refused because another is under way sets lastError() but sends no finished signal,
    // unlike the refusals in refusedBeforeConnecting(). A listener would otherwise take it for the
    // end of the first mail.
    QVERIFY(finished.isEmpty());

    const auto [ok, message] = outcome(finished, 10000);
    QVERIFY(!ok);
    QCOMPARE(message, QStringLiteral("Timeout beim Warten auf Server-Antwort"));
    // The EHLO reply is given its full second before the client gives up.
    QVERIFY(clock.elapsed() >= 1000);
    QVERIFY(!client.isBusy());
    // Still one signal, which belongs to the first mail.
    QCOMPARE(finished.size(), 1);
}

void TestSmtpClient::destroyingTheClientStopsTheExchange()
{
    ScriptedSmtpServer server;
    server.replies.insert("EHLO", {});
    QVERIFY(server.listen());
    // Created on the heap so that the test decides when it is destroyed, in the middle of an
    // exchange.
    auto *client = new SmtpClient;
    client->configure(settingsFor(server.port()));
    QVERIFY(client->sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Hallo"), QStringLiteral("Text")));
    QTRY_COMPARE(server.received.size(), 1); // waiting for the EHLO reply, 30 s if let be
    QElapsedTimer clock;
    clock.start();
    delete client;
    // The destructor has to break off the wait for a reply; five seconds leave room for a slow
    // machine and still lie far below the 30 seconds of the timeout.
    QVERIFY(clock.elapsed() < 5000);
}

void TestSmtpClient::unreachableServer()
{
    // The system picks a free port, which is closed again at once. That gives a port number where
    // nothing is expected to listen.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();

    SmtpClient client;
    client.configure(settingsFor(port));
    QSignalSpy finished(&client, &SmtpClient::finished);
    // The settings are valid, so the call starts the exchange and returns true; that nobody
    // answers comes out through the signal.
    QVERIFY(client.sendMail(QStringLiteral("gast@example.com"), QStringLiteral("Hallo"), QStringLiteral("Text")));
    const auto [ok, message] = outcome(finished);
    QVERIFY(!ok);
    // Only the beginning of the message is fixed; the text after the colon is left open.
    QVERIFY2(message.startsWith(QStringLiteral("Verbindung fehlgeschlagen: ")), qPrintable(message));
}

QUELMONT_TEST_GUILESS_MAIN(TestSmtpClient)
#include "TestSmtpClient.moc"
