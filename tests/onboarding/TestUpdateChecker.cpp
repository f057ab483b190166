// The update check against a fake HTTPS feed on 127.0.0.1: version
// comparison, the request it sends, and every feed it must refuse (not
// https, not signed, signed with another key, changed after signing).

#include "onboarding/updatechecker.h"
#include "fakeupdatefeed.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>

// One server and one signing key serve all rows; each row puts its feed under a path of its own
// and runs check() with a new UpdateChecker. The running version is taken as 1.0.0 throughout.
class TestUpdateChecker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void comparesWithTheRunningVersion_data();
    void comparesWithTheRunningVersion();
    void refusesFeeds_data();
    void refusesFeeds();

private:
    // Checks feedUrl with the test key; "available", "none" or the failure text.
    QString check(const QString &feedUrl, QString *offered = nullptr);

    // Declared before the server and the signer, which are given its path: members are destroyed
    // in reverse order, so the folder goes last.
    QTemporaryDir m_folder;
    std::unique_ptr<FakeUpdateFeed::Server> m_server;
    std::unique_ptr<FakeUpdateFeed::Signer> m_signer;
};

void TestUpdateChecker::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_server = std::make_unique<FakeUpdateFeed::Server>(m_folder.path());
    m_signer = std::make_unique<FakeUpdateFeed::Signer>(m_folder.path());
    QVERIFY(m_server->port() > 0);
}

// Runs one complete check and turns whichever of the three signals arrives into a text that a data
// row can compare. Two texts, "no answer" and "more than one answer", stand for a checker that
// breaks the rule of exactly one signal per check.
QString TestUpdateChecker::check(const QString &feedUrl, QString *offered)
{
    UpdateChecker checker;
    checker.setTlsConfiguration(m_server->clientConfiguration());
    checker.setPublicKey(m_signer->publicKey());
    QSignalSpy available(&checker, &UpdateChecker::updateAvailable);
    QSignalSpy none(&checker, &UpdateChecker::noUpdateAvailable);
    QSignalSpy failed(&checker, &UpdateChecker::checkFailed);
    checker.checkForUpdates(feedUrl, QVersionNumber(1, 0, 0));
    // Waits for the first signal of any kind, for at most 20 seconds.
    if (!QTest::qWaitFor([&] { return available.size() + none.size() + failed.size() > 0; }, 20000))
        return QStringLiteral("no answer");
    // Leaves a little time for a wrong second signal, which the count below would then catch.
    QTest::qWait(50);
    if (available.size() + none.size() + failed.size() != 1)
        return QStringLiteral("more than one answer");
    if (offered && !available.isEmpty())
        *offered = available.first().first().toString();
    if (!available.isEmpty())
        return QStringLiteral("available");
    return none.isEmpty() ? failed.first().first().toString() : QStringLiteral("none");
}

void TestUpdateChecker::comparesWithTheRunningVersion_data()
{
    QTest::addColumn<QString>("latest"); // as JSON
    QTest::addColumn<QString>("expected");
    QTest::newRow("1.0.1") << "\"1.0.1\"" << "available";
    QTest::newRow("2") << "\"2\"" << "available";
    QTest::newRow("1.0.0.1") << "\"1.0.0.1\"" << "available";
    // The suffix is no obstacle to the comparison, and the offered version still carries it.
    QTest::newRow("1.2.0-beta") << "\"1.2.0-beta\"" << "available";
    QTest::newRow("1.0.0") << "\"1.0.0\"" << "none";
    // Shorter than 1.0.0 and not newer, so nothing is offered.
    QTest::newRow("1.0") << "\"1.0\"" << "none";
    QTest::newRow("no digit") << "\"neu\"" << "none";
    // Bare JSON number instead of a string: this is a failure, not version 2.
    QTest::newRow("a number") << "2" << "Version field missing in response";
}

void TestUpdateChecker::comparesWithTheRunningVersion()
{
    QFETCH(QString, latest);
    QFETCH(QString, expected);
    // latest goes in as raw JSON, quotes included, which is how a row can supply a number instead
    // of a string.
    const QByteArray manifest = FakeUpdateFeed::manifest(latest, m_server->url("/pkg.zip"), QByteArray(64, 'a'), 10);
    // Hex keeps blanks and other characters of the row's name out of the URL while giving each row
    // its own path.
    const QByteArray path = "/" + QByteArray(QTest::currentDataTag()).toHex() + "/version.json";
    m_server->responses[path] = {"200 OK", m_signer->feed(manifest), {}, false};
    QString offered;
    QCOMPARE(check(m_server->url(QString::fromLatin1(path)), &offered), expected);
    if (expected == QLatin1String("available"))
        QCOMPARE(offered, QString(latest).remove(QLatin1Char('"')));

    // The server outlives the rows, so the request of this row is the last one in the list.
    const FakeUpdateFeed::Server::Request &request = m_server->requests.last();
    QCOMPARE(request.path, path);
    QCOMPARE(request.headers.value("user-agent"), QByteArray("QuelmontOstrel/1.0.0 (Windows; UpdateChecker)"));
    QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
}

void TestUpdateChecker::refusesFeeds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("connects");
    QTest::newRow("plain http") << "http" << "Update feed must use https" << false;
    QTest::newRow("unsigned") << "unsigned" << "Update feed is not signed" << true;
    QTest::newRow("other key") << "other key" << "Update feed signature is invalid" << true;
    QTest::newRow("changed after signing") << "changed" << "Update feed signature is invalid" << true;
    QTest::newRow("not JSON") << "garbage" << "Invalid JSON response" << true;
    // No expected text: the wording is left open, and the row only demands that the check fails.
    QTest::newRow("redirect to http") << "redirect" << "" << true;
}

void TestUpdateChecker::refusesFeeds()
{
    QFETCH(QString, how);
    QFETCH(QString, expected);
    QFETCH(bool, connects);
    // 9.0.0 is far above the running 1.0.0, so a feed accepted by mistake would show up as
    // "available".
    const QByteArray manifest = FakeUpdateFeed::manifest("\"9.0.0\"", m_server->url("/pkg.zip"), QByteArray(64, 'b'), 10);
    const QByteArray path = "/refused/" + how.toLatin1().toHex();
    FakeUpdateFeed::Server::Response response;
    if (how == QLatin1String("unsigned")) {
        response.body = manifest;
    } else if (how == QLatin1String("other key")) {
        // A second signer signs the same manifest, while check() still hands the checker the
        // public key of m_signer.
        response.body = FakeUpdateFeed::Signer(m_folder.path()).feed(manifest);
    } else if (how == QLatin1String("changed")) {
        const QByteArray feed = m_signer->feed(manifest);
        QByteArray changed = manifest;
        changed.replace("9.0.0", "9.0.1");
        // Swaps the encoded manifest inside the signed feed and leaves the signature as it was, so
        // it no longer fits the content.
        response.body = QByteArray(feed).replace(manifest.toBase64(), changed.toBase64());
    } else if (how == QLatin1String("garbage")) {
        response.body = "<html>";
    } else if (how == QLatin1String("redirect")) {
        response.status = "302 Found";
        response.headers = {{"Location", QStringLiteral("http://127.0.0.1:%1/version.json").arg(m_server->port()).toLatin1()}};
    }
    m_server->responses[path] = response;
    QString url = m_server->url(QString::fromLatin1(path));
    // Only the scheme changes; host and port still lead to the server, so a connection attempt
    // would be counted.
    if (how == QLatin1String("http"))
        url.replace(QStringLiteral("https:"), QStringLiteral("http:"));

    const int before = m_server->connections;
    const QString result = check(url);
    // Plain http has to be turned down before any connection is opened, not after the answer has
    // come in.
    QCOMPARE(m_server->connections > before, connects);
    QVERIFY2(result != QLatin1String("available") && result != QLatin1String("none"), qPrintable(result));
    if (!expected.isEmpty())
        QCOMPARE(result, expected);
}

QUELMONT_TEST_GUILESS_MAIN(TestUpdateChecker)
#include "TestUpdateChecker.moc"
