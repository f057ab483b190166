/*
 * Runs WebhooksManager against local HTTP servers: a test adds subscriptions, triggers an event
 * and reads the outcome from the received requests, the pending queue and the delivery history.
 * Clock, name lookup, key file and limits come in through one options object, so the tests set the
 * manager's time and the addresses behind a name by changing members. Subscriptions are kept in
 * QSettings under "webhooks", a store shared by successive managers, so it is emptied before each
 * test. Deliveries finish asynchronously: a test has to trigger first, then poll until the queue,
 * the history or the in-flight count shows the result, and compare details after that.
 */
#include "api/webhooksmanager.h"
#include "api/storedregistry.h"
#include "api/webhooktarget.h"
#include "fakehttpserver.h"
#include "httpclient.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. init() runs again before each row, so rows don't see each other's subscriptions.
class TestWebhooksManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Read through the clock lambda at each call, so changing it moves the time of a manager that
    // already exists. UTC keeps the expected body timestamp, 2026-12-15T10:00:00Z, independent of
    // the machine's time zone.
    QDateTime m_now = QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);
    // The test's name server: names it does not know lead to a public address.
    QHash<QString, QList<QHostAddress>> m_names;
    // Hosts passed to the resolver, in call order and with repeats, so a test can count lookups as
    // well as see the names.
    QStringList m_lookups;

    // The lambdas capture this and read the members live: a manager built from these options must
    // not outlive the test object, and a later change to m_now or m_names reaches it without
    // rebuilding.
    WebhooksManager::Options options(int maxQueued = 1000, int timeoutMs = 10000)
    {
        WebhooksManager::Options o;
        o.clock = [this] { return m_now; };
        // The fake servers are reached over loopback, which would be refused otherwise. Tests of
        // the refusal itself switch this off in their own copy.
        o.allowLocalTargets = true;
        o.retryIntervalMs = 3600 * 1000; // the tests drive the queue themselves
        o.maxQueued = maxQueued;
        o.transferTimeoutMs = timeoutMs;
        // The same file for each manager in the run, so one built later can read the secrets an
        // earlier one stored.
        o.secretKeyFile = m_dir.filePath("secret.key");
        o.resolve = [this](const QString &host) {
            m_lookups.append(host);
            // The fallback applies to absent names only. A name entered with an empty list yields
            // that empty list, which is how a test makes a host impossible to find.
            return m_names.value(host, {QHostAddress(QStringLiteral("203.0.113.10"))});
        };
        return o;
    }

    // Held by pointer so that a test can end one manager with a scope and build another on the
    // same store, as after a program restart.
    std::unique_ptr<WebhooksManager> makeManager(int maxQueued = 1000, int timeoutMs = 10000)
    {
        return std::make_unique<WebhooksManager>(options(maxQueued, timeoutMs));
    }

    // Leaves the id to addSubscription(). An empty secret asks the manager to generate one;
    // subscriptionsPersistWithProtectedSecrets() checks what it makes.
    static WebhookSubscription subscriber(const QString &url, const QStringList &events, const QString &secret = {})
    {
        WebhookSubscription s;
        s.url = url;
        s.events = events;
        s.secret = secret;
        return s;
    }

    // HMAC-SHA256 in hex as Python computes it.
    static QByteArray pythonHmac(const QByteArray &secret, const QByteArray &body)
    {
        QByteArray out;
        // A second implementation, so that an error in sign() can't confirm itself. The body goes
        // through stdin as raw bytes, and the script writes no newline, so the output can be
        // compared with the header as it is.
        const int code = TestHttp::run("python3",
            {"-c", "import hmac,hashlib,sys; sys.stdout.write(hmac.new(sys.argv[1].encode(), "
                   "sys.stdin.buffer.read(), hashlib.sha256).hexdigest())",
             QString::fromUtf8(secret)},
            &out, body);
        // The test isn't stopped here: the caller's comparison with the signature fails on the
        // missing output, and this warning tells why.
        if (code != 0)
            qWarning("python3 failed (%d)", code);
        return out;
    }

private slots:
    void initTestCase()
    {
        // Both names select the store a default-constructed QSettings opens. They have to be set
        // before the first one is created, or init() would remove "webhooks" from some other
        // store.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QCoreApplication::setApplicationName("Webhooks");
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // Has to come before the removal: a write still under way from the previous test's manager
        // could put the deleted group back.
        StoredRegistryWriter::waitForWrites(); // the registry writes in the background
        QSettings().remove("webhooks");
        m_names.clear();
        m_lookups.clear();
        // Tests advance the clock, so it returns to the start value that the expected timestamps
        // and waits are based on.
        m_now = QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);
    }

    // One known signature and four variations of it. The upper-case row is the same number in
    // other letters and still fails, so the comparison is on the exact lower-case text.
    void signatures_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("valid");
        const QString good = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
        QTest::newRow("RFC 4231 case 2") << good << true;
        QTest::newRow("upper case") << good.toUpper() << false;
        // The leading 5 becomes a 6 and the length stays 64, so this row fails on content alone;
        // the next one has 63 correct digits and fails on length. The copy is needed because
        // replace() changes its string in place.
        QTest::newRow("one digit off") << QString(good).replace(0, 1, "6") << false;
        QTest::newRow("truncated") << good.left(63) << false;
        QTest::newRow("empty") << QString() << false;
    }

    void signatures()
    {
        QFETCH(QString, signature);
        QFETCH(bool, valid);
        const QByteArray message = "what do ya want for nothing?";
        // The expected text is written out instead of taken from the row, since most rows carry an
        // altered signature.
        QCOMPARE(WebhooksManager::sign(message, "Jefe"), QString("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
        QCOMPARE(WebhooksManager::verifySignature(message, "Jefe", signature), valid);
    }

    // Rows give a URL, whether local targets are allowed and whether it is accepted. The IPv6
    // forms that carry an IPv4 address are judged by the address inside, apart from one prefix
    // that is refused whatever it carries.
    void targets_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowLocal");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https name") << "https://hooks.example.com/in" << false << true;
        QTest::newRow("http public address") << "http://8.8.8.8:8080/x" << false << true;
        // This row and the next three allow local targets and are refused all the same: a wrong
        // scheme or a missing host is not a matter of locality.
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
        QTest::newRow("ftp") << "ftp://example.com/x" << true << false;
        QTest::newRow("relative") << "/hook" << true << false;
        QTest::newRow("no host") << "http:///hook" << true << false;
        QTest::newRow("loopback") << "http://127.0.0.1:9/x" << false << false;
        QTest::newRow("loopback allowed") << "http://127.0.0.1:9/x" << true << true;
        QTest::newRow("localhost") << "http://localhost/x" << false << false;
        QTest::newRow("ipv6 loopback") << "http://[::1]/x" << false << false;
        QTest::newRow("mapped loopback") << "http://[::ffff:127.0.0.1]/x" << false << false;
        QTest::newRow("private 10") << "http://10.1.2.3/x" << false << false;
        QTest::newRow("private 192.168") << "https://192.168.1.20/x" << false << false;
        QTest::newRow("link-local") << "http://169.254.169.254/latest" << false << false;
        QTest::newRow("broadcast") << "http://255.255.255.255/x" << false << false;
        QTest::newRow("multicast") << "http://224.0.0.1/x" << false << false;
        QTest::newRow("reserved 240") << "http://240.1.2.3/x" << false << false;
        QTest::newRow("benchmarking") << "http://198.18.0.1/x" << false << false;
        QTest::newRow("ietf 192.0.0") << "http://192.0.0.8/x" << false << false;
        QTest::newRow("cgnat") << "http://100.64.1.1/x" << false << false;
        QTest::newRow("nat64 private") << "http://[64:ff9b::a00:1]/x" << false << false;
        QTest::newRow("nat64 loopback") << "http://[64:ff9b::7f00:1]/x" << false << false;
        QTest::newRow("nat64 local-use") << "http://[64:ff9b:1::808:808]/x" << false << false;
        // Here the IPv4 address follows the 2002 prefix instead of standing at the end: c0a8:101
        // is 192.168.1.1.
        QTest::newRow("6to4 private") << "http://[2002:c0a8:101::1]/x" << false << false;
        QTest::newRow("ipv6 multicast") << "http://[ff02::1]/x" << false << false;
        QTest::newRow("ipv6 unique local") << "http://[fd00::1]/x" << false << false;
        QTest::newRow("ipv6 unspecified") << "http://[::]/x" << false << false;
        QTest::newRow("mapped private") << "http://[::ffff:10.0.0.1]/x" << false << false;
        QTest::newRow("nat64 public") << "http://[64:ff9b::808:808]/x" << false << true;
        QTest::newRow("ipv6 public") << "http://[2001:4860:4860::8888]/x" << false << true;
        // The flag lifts more than loopback and private ranges: the multicast address refused
        // above is taken once local targets are allowed.
        QTest::newRow("multicast allowed") << "http://224.0.0.1/x" << true << true;
    }

    // Asks the same question twice, of the static check and of a manager, so that the two can't
    // drift apart. A refusal has to show in three ways: id 0, an error text and nothing stored.
    void targets()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowLocal);
        QFETCH(bool, accepted);
        QCOMPARE(WebhookTarget::refusal(QUrl(url), allowLocal).isEmpty(), accepted);

        auto o = options();
        o.allowLocalTargets = allowLocal;
        WebhooksManager manager(o);
        QString error;
        const qint32 id = manager.addSubscription(subscriber(url, {"*"}), &error);
        QCOMPARE(id != 0, accepted);
        QCOMPARE(error.isEmpty(), accepted);
        QCOMPARE(manager.subscriptions().size(), accepted ? 1 : 0);
    }

    // A name is judged by what it resolves to, at subscription and again
    // at each delivery.
    void namesAreCheckedByTheirAddresses()
    {
        FakeHttpServer server({204});
        auto o = options();
        o.allowLocalTargets = false;
        WebhooksManager manager(o);
        const QString url = QStringLiteral("http://hooks.example:%1/hook").arg(server.serverPort());
        const QString local = QStringLiteral("Webhooks an lokale oder private Adressen sind nicht erlaubt.");
        QString error;
        const QList<QList<QHostAddress>> refused = {
            {QHostAddress("127.0.0.1")},
            {QHostAddress("203.0.113.10"), QHostAddress("10.0.0.1")},
            {QHostAddress("::ffff:127.0.0.1")},
            {QHostAddress("fe80::1")},
            {QHostAddress("255.255.255.255")},
            {QHostAddress("224.0.0.1")},
            {QHostAddress("64:ff9b::a00:1")}};
        for (const auto &addresses : refused) {
            m_names["hooks.example"] = addresses;
            QCOMPARE(manager.addSubscription(subscriber(url, {"*"}), &error), 0);
            QCOMPARE(error, local);
        }
        // Known but without addresses, which is a different failure from a forbidden address and
        // has its own message.
        m_names["hooks.example"] = {};
        QCOMPARE(manager.addSubscription(subscriber(url, {"*"}), &error), 0);
        QCOMPARE(error, QStringLiteral("Der Server der Webhook-Adresse ist nicht zu finden."));

        m_names["hooks.example"] = {QHostAddress("203.0.113.10")};
        QVERIFY(manager.addSubscription(subscriber(url, {"*"}), &error) > 0);
        // Now the name leads home: nothing is sent, and no retry would help.
        m_names["hooks.example"] = {QHostAddress("127.0.0.1")};
        // Subscribing looked the name up as well. Without clearing, the comparison below would
        // count those calls along with the one made for the delivery.
        m_lookups.clear();
        manager.trigger("guest.created", {{"id", 1}});
        QTRY_COMPARE(manager.deliveryHistory().size(), 1);
        QCOMPARE(m_lookups, QStringList{"hooks.example"});
        QVERIFY(!manager.deliveryHistory().first().success);
        QCOMPARE(manager.deliveryHistory().first().lastError, local);
        // The refusal went straight into the history after one lookup and left nothing queued, so
        // it is final. The wait after this gives a stray request time to arrive before the server
        // is found empty.
        QVERIFY(manager.pendingDeliveries().isEmpty());
        QTest::qWait(100);
        QVERIFY(server.requests.isEmpty());
    }

    // The connection goes to the address that was checked: this name is
    // known to the test's resolver only, and the server still sees it.
    void deliveryConnectsToTheCheckedAddress()
    {
        FakeHttpServer server({204});
        auto manager = makeManager();
        m_names["hooks.example"] = {QHostAddress("127.0.0.1")};
        const QString url = QStringLiteral("http://hooks.example:%1/hook").arg(server.serverPort());
        QVERIFY(manager->addSubscription(subscriber(url, {"*"})) > 0);
        manager->trigger("guest.created", {{"id", 1}});
        QTRY_COMPARE(manager->deliveryHistory().size(), 1);
        QVERIFY2(manager->deliveryHistory().first().success, qPrintable(manager->deliveryHistory().first().lastError));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().headers.value("host"),
                 QStringLiteral("hooks.example:%1").arg(server.serverPort()).toUtf8());
        QCOMPARE(server.requests.first().path, QByteArray("/hook"));

        // A name that no longer resolves is tried again later.
        m_names["hooks.example"] = {};
        manager->trigger("guest.created", {{"id", 2}});
        QTRY_COMPARE(manager->pendingDeliveries().size(), 1);
        // The failed lookup counts as an attempt even though no request went out: attempts is 1,
        // while the server still has just the request from the first trigger.
        QCOMPARE(manager->pendingDeliveries().first().attempts, 1);
        QCOMPARE(server.requests.size(), 1);
    }

    // Local targets allowed, a name public when subscribed that points
    // here at delivery: the program's own ports are refused on the address
    // resolved then, once looked up, not retried; another port is reached.
    void ownServersAreRefusedAtDelivery()
    {
        FakeHttpServer own({200});
        FakeHttpServer other({204});
        auto manager = makeManager();
        // The lambda holds own by reference. This works because own is declared before manager and
        // is therefore destroyed after it.
        manager->setOwnServers([&own] {
            WebhookTarget::OwnServers servers;
            // Port 1 has no server behind it; it is listed for the localhost check at the end of
            // the test.
            servers.ports = {own.serverPort(), 1};
            return servers;
        });
        const QString ownUrl = QStringLiteral("http://rebind.example:%1/api/v2/bookings").arg(own.serverPort());
        const QString otherUrl = QStringLiteral("http://rebind.example:%1/hook").arg(other.serverPort());
        // rebind.example isn't in m_names yet and resolves to the public fallback, so even the URL
        // with the program's own port is accepted at this point.
        QVERIFY(manager->addSubscription(subscriber(ownUrl, {"*"})) > 0);
        QVERIFY(manager->addSubscription(subscriber(otherUrl, {"*"})) > 0);

        m_names["rebind.example"] = {QHostAddress("127.0.0.1")};
        m_lookups.clear();
        // Has to be registered before the trigger. Besides hiding the warning, it makes the test
        // fail if the warning is never logged. The id is 1 because init() left an empty store.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Webhook delivery .* of subscription 1 refused: "
                                                              "Webhooks an die eigenen Server"));
        manager->trigger("booking.created", {{"id", 1}});
        QTRY_COMPARE(manager->deliveryHistory().size(), 2);
        // One lookup for each of the two subscriptions. A third entry would mean that the refused
        // delivery had been tried again.
        QCOMPARE(m_lookups, (QStringList{"rebind.example", "rebind.example"}));
        for (const WebhookDelivery &delivery : manager->deliveryHistory()) {
            // The two deliveries may finish in either order, so they are told apart by
            // subscription and not by position.
            if (delivery.subscriptionId == 1) {
                QVERIFY(!delivery.success);
                QCOMPARE(delivery.lastError, WebhookTarget::ownServerReason());
            } else {
                QVERIFY2(delivery.success, qPrintable(delivery.lastError));
            }
        }
        QVERIFY(manager->pendingDeliveries().isEmpty());
        QCOMPARE(other.requests.size(), 1);
        QCOMPARE(other.requests.first().headers.value("host"),
                 QStringLiteral("rebind.example:%1").arg(other.serverPort()).toUtf8());
        QTest::qWait(100);
        QVERIFY(own.requests.isEmpty());

        // Nor by the name of this machine, nor once the port is asked anew.
        QVERIFY(manager->addSubscription(subscriber("http://localhost:1/oauth/token", {"*"})) == 0);
        // With the callback gone the same URL is accepted, which shows that the refusal came from
        // the port list and not from the name localhost.
        manager->setOwnServers(nullptr);
        QVERIFY(manager->addSubscription(subscriber("http://localhost:1/oauth/token", {"*"})) > 0);
    }

    void subscriptionsPersistWithProtectedSecrets()
    {
        {
            auto manager = makeManager();
            QCOMPARE(manager->addSubscription(subscriber("http://127.0.0.1:1/a", {"booking.created"})), 1);
            QCOMPARE(manager->addSubscription(subscriber("http://127.0.0.1:1/b", {"*"}, "own-secret")), 2);
            // No secret was given for the first subscription, so this one is generated: 64
            // lower-case hex digits, that is 32 bytes.
            const auto generated = manager->subscription(1)->secret;
            QCOMPARE(generated.size(), 64);
            QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(generated).hasMatch());
            QCOMPARE(manager->subscription(2)->secret, QString("own-secret"));
            // The JSON form leaves the secret out entirely, so code that passes it on doesn't
            // reveal it.
            QVERIFY(!manager->subscription(1)->toJson().contains("secret"));
            QCOMPARE(manager->subscription(1)->createdAt, m_now);
        }
        // Nothing readable in the store.
        StoredRegistryWriter::waitForWrites(); // the registry writes in the background
        QSettings settings;
        settings.beginGroup("webhooks");
        QCOMPARE(settings.beginReadArray("subscriptions"), 2);
        // Array indexes start at 0, so this is subscription 2, the one whose plain secret is known
        // and can be searched for.
        settings.setArrayIndex(1);
        const QByteArray data = settings.value("data").toByteArray();
        settings.endArray();
        settings.endGroup();
        QVERIFY(!data.contains("own-secret"));
        // The field is still there, but holds a string in the protected form, recognised by its
        // prefix.
        QVERIFY(QJsonDocument::fromJson(data).object().value("secret").toString().startsWith("qsp"));

        // A second manager with the same key file gets the plain secret back, so the protection is
        // reversible for the program itself.
        auto reloaded = makeManager();
        const auto list = reloaded->subscriptions();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1).secret, QString("own-secret"));
        QCOMPARE(list.at(0).events, QStringList{"booking.created"});
        QCOMPARE(list.at(0).createdAt, m_now);
    }

    void olderStoredEntriesStillRead()
    {
        QSettings settings;
        settings.beginGroup("webhooks");
        settings.beginWriteArray("subscriptions");
        settings.setArrayIndex(0);
        // An entry without active, dates or secret protection. It has to load with the secret
        // taken as it stands and active defaulting to true.
        settings.setValue("data", QByteArray("{\"id\":7,\"url\":\"http://127.0.0.1:1/x\",\"events\":[\"*\"],\"secret\":\"plain\"}"));
        settings.setArrayIndex(1);
        // An unreadable entry isn't skipped: it loads as a default subscription with id 0 and an
        // empty URL, which keeps the list at two.
        settings.setValue("data", QByteArray("not json"));
        settings.endArray();
        settings.endGroup();
        settings.sync();

        auto manager = makeManager();
        const auto list = manager->subscriptions();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).id, 7);
        QCOMPARE(list.at(0).secret, QString("plain"));
        QVERIFY(list.at(0).active);
        QCOMPARE(list.at(1).id, 0);
        QVERIFY(list.at(1).url.isEmpty());
        QVERIFY(list.at(1).active);
        // Numbering continues after the highest stored id: 7 gives 8, and the broken entry's id 0
        // doesn't matter.
        QCOMPARE(manager->addSubscription(subscriber("http://127.0.0.1:1/y", {"*"})), 8);
    }

    void idsAreNeverGivenOutAgain()
    {
        {
            auto manager = makeManager();
            QCOMPARE(manager->addSubscription(subscriber("http://127.0.0.1:1/a", {"*"})), 1);
            QCOMPARE(manager->addSubscription(subscriber("http://127.0.0.1:1/b", {"*"})), 2);
            QVERIFY(manager->removeSubscription(2));
            QVERIFY(!manager->removeSubscription(2));
            QCOMPARE(manager->addSubscription(subscriber("http://127.0.0.1:1/c", {"*"})), 3);
            // Removing the highest id just before the reload is the point: subscription 1 alone
            // remains, so a counter derived from the list would give 2. Getting 4 shows that the
            // counter itself is stored.
            QVERIFY(manager->removeSubscription(3));
        }
        auto reloaded = makeManager();
        QCOMPARE(reloaded->addSubscription(subscriber("http://127.0.0.1:1/d", {"*"})), 4);
    }

    void updateReplacesAndStamps()
    {
        auto manager = makeManager();
        const qint32 id = manager->addSubscription(subscriber("http://127.0.0.1:1/a", {"*"}, "s"));
        WebhookSubscription changed = *manager->subscription(id);
        changed.description = "Kasse";
        changed.active = false;
        // Moved on so that updatedAt can be told from the creation time.
        m_now = m_now.addSecs(60);
        QVERIFY(manager->updateSubscription(changed));
        QCOMPARE(manager->subscription(id)->description, QString("Kasse"));
        QCOMPARE(manager->subscription(id)->updatedAt, m_now);
        changed.id = 99;
        QVERIFY(!manager->updateSubscription(changed));
        // The valid id is put back so that the next update can fail on its URL alone.
        changed.id = id;
        changed.url = "file:///tmp/x";
        QString error;
        QVERIFY(!manager->updateSubscription(changed, &error));
        QVERIFY(!error.isEmpty());
        // A refused update changes nothing: the subscription keeps its earlier URL.
        QCOMPARE(manager->subscription(id)->url, QString("http://127.0.0.1:1/a"));
    }

    // posts is the number of requests expected for one booking.created event. Names are compared
    // with case, so Booking.Created doesn't match.
    void matching_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("posts");
        QTest::newRow("wildcard") << QStringList{"*"} << true << 1;
        QTest::newRow("exact") << QStringList{"guest.created", "booking.created"} << true << 1;
        QTest::newRow("other capitals") << QStringList{"Booking.Created"} << true << 0;
        QTest::newRow("other event") << QStringList{"booking.updated"} << true << 0;
        QTest::newRow("inactive") << QStringList{"*"} << false << 0;
    }

    void matching()
    {
        QFETCH(QStringList, events);
        QFETCH(bool, active);
        QFETCH(int, posts);
        FakeHttpServer server({204});
        auto manager = makeManager();
        WebhookSubscription s = subscriber(server.url(), events);
        s.active = active;
        manager->addSubscription(s);
        manager->trigger("booking.created", {{"id", 5}});
        // The control subscriber proves the trigger went through.
        FakeHttpServer control({204});
        manager->addSubscription(subscriber(control.url(), {"ping"}));
        manager->trigger("ping", {});
        QTRY_COMPARE(control.requests.size(), 1);
        QTRY_COMPARE(manager->inFlightCount(), 0);
        // The wildcard subscriber receives the ping too, so counting all requests would give 2
        // where 1 is expected. The event header singles out the booking.
        const auto booked = std::count_if(server.requests.cbegin(), server.requests.cend(), [](const auto &r) {
            return r.headers.value("x-quelmont-event") == "booking.created";
        });
        QCOMPARE(int(booked), posts);
    }

    void successfulDelivery()
    {
        FakeHttpServer server({204});
        auto manager = makeManager();
        manager->addSubscription(subscriber(server.url(), {"*"}, "k3y"));
        manager->trigger("guest.created", {{"name", "Müller"}});
        QTRY_COMPARE(manager->deliveryHistory().size(), 1);
        QCOMPARE(server.requests.size(), 1);
        const auto &request = server.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("QuelmontWebhook/1.0"));
        QCOMPARE(request.headers.value("x-quelmont-event"), QByteArray("guest.created"));
        const WebhookDelivery done = manager->deliveryHistory().first();
        QVERIFY(done.success);
        QCOMPARE(done.attempts, 1);
        QVERIFY(done.lastError.isEmpty());
        // The length of a UUID written with hyphens and without braces: 32 digits and 4 hyphens.
        QCOMPARE(done.id.size(), 36);
        QCOMPARE(request.headers.value("x-quelmont-delivery-id"), done.id.toUtf8());
        // QJsonObject keeps its keys sorted, which fixes the order delivery_id, event, payload,
        // timestamp. A renamed or added field can therefore change the bytes compared here.
        QVERIFY(request.body.startsWith("{\"delivery_id\":\"" + done.id.toUtf8() + "\",\"event\":\"guest.created\",\"payload\":{"));
        QVERIFY(request.body.endsWith(",\"timestamp\":\"2026-12-15T10:00:00Z\"}"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object().value("payload").toObject().value("name").toString(),
                 QString("Müller"));
        QVERIFY(manager->pendingDeliveries().isEmpty());
    }

    // The subscriber always fails: five attempts, spaced 30, 120, 480 and
    // 1920 s, one delivery id, each body signed on its own.
    void retriesUntilGivenUp()
    {
        FakeHttpServer server({500});
        auto manager = makeManager();
        manager->addSubscription(subscriber(server.url(), {"invoice.paid"}, "s3cr3t"));
        manager->trigger("invoice.paid", {{"payment_amount", 12.5}});
        QTRY_COMPARE(manager->pendingDeliveries().size(), 1);
        // After failed attempt n the next one waits waits[n-1] seconds. With the clock starting at
        // 10:00:00 the attempts fall at 10:00:00, 10:00:30, 10:02:30, 10:10:30 and 10:42:30.
        const QList<int> waits = {30, 120, 480, 1920};
        for (int i = 0; i < waits.size(); ++i) {
            const WebhookDelivery queued = manager->pendingDeliveries().first();
            QCOMPARE(queued.attempts, i + 1);
            QCOMPARE(queued.nextAttemptAt, m_now.addSecs(waits.at(i)));
            // Stops one second short of the due time to show that nothing starts early. The single
            // second added below then makes the delivery due exactly.
            m_now = m_now.addSecs(waits.at(i) - 1);
            manager->processRetryQueue();
            QCOMPARE(manager->inFlightCount(), 0); // not due yet
            m_now = m_now.addSecs(1);
            manager->processRetryQueue();
            // The first attempt plus i + 1 retries: 2 requests in the first round, 5 in the last.
            QTRY_COMPARE(server.requests.size(), i + 2);
            // The server counts a request before the manager has handled the answer, so the queue
            // may be read for the next round only after this.
            QTRY_COMPARE(manager->inFlightCount(), 0);
        }
        QCOMPARE(server.requests.size(), 5);
        QVERIFY(manager->pendingDeliveries().isEmpty());
        const WebhookDelivery failed = manager->deliveryHistory().first();
        QVERIFY(!failed.success);
        QCOMPARE(failed.attempts, 5);
        QVERIFY(!failed.lastError.isEmpty());

        QSet<QByteArray> signatures;
        for (const auto &request : server.requests) {
            const QByteArray signature = request.headers.value("x-quelmont-signature");
            QCOMPARE(request.headers.value("x-quelmont-delivery-id"), failed.id.toUtf8());
            QCOMPARE(QJsonDocument::fromJson(request.body).object().value("delivery_id").toString(), failed.id);
            // Computed over the bytes as received, since parsing and rewriting the JSON could
            // change them and with them the signature.
            QCOMPARE(pythonHmac("s3cr3t", request.body), signature);
            QVERIFY(WebhooksManager::verifySignature(request.body, "s3cr3t", QString::fromLatin1(signature)));
            signatures.insert(signature);
        }
        QCOMPARE(signatures.size(), 5); // a new timestamp each time
    }

    void removedOrDeactivatedSubscriptionDropsItsRetries_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("removed") << true;
        QTest::newRow("deactivated") << false;
    }

    void removedOrDeactivatedSubscriptionDropsItsRetries()
    {
        QFETCH(bool, remove);
        FakeHttpServer server({503});
        auto manager = makeManager();
        const qint32 id = manager->addSubscription(subscriber(server.url(), {"*"}));
        manager->trigger("booking.updated", {});
        QTRY_COMPARE(manager->pendingDeliveries().size(), 1);
        if (remove) {
            QVERIFY(manager->removeSubscription(id));
            // A newcomer never inherits the old id and its deliveries.
            QVERIFY(manager->addSubscription(subscriber(server.url(), {"other"})) != id);
        } else {
            WebhookSubscription s = *manager->subscription(id);
            s.active = false;
            QVERIFY(manager->updateSubscription(s));
        }
        // The first retry wait is 30 seconds, so the delivery would be due now if its subscription
        // were still active.
        m_now = m_now.addSecs(30);
        manager->processRetryQueue();
        QTest::qWait(100);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(manager->pendingDeliveries().isEmpty());
        // Dropped deliveries leave no trace: unlike those given up after five attempts, they are
        // not entered in the history as failed.
        QVERIFY(manager->deliveryHistory().isEmpty());
    }

    void historyKeepsTheNewestHundred()
    {
        FakeHttpServer server({200});
        auto manager = makeManager();
        manager->addSubscription(subscriber(server.url(), {"*"}));
        // Triggered without waiting in between, so the deliveries may finish in any order. The
        // checks therefore count distinct payloads and don't name the one that fell out.
        for (int i = 0; i < 101; ++i)
            manager->trigger("n", {{"i", i}});
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 101, 20000);
        // The last request can reach the server before its delivery is entered in the history, so
        // the in-flight count has to drop to 0 as well.
        QTRY_COMPARE(manager->inFlightCount(), 0);
        const auto history = manager->deliveryHistory();
        QCOMPARE(history.size(), 100);
        QSet<int> seen;
        for (const auto &d : history)
            seen.insert(d.payload.value("i").toInt());
        QCOMPARE(seen.size(), 100);
    }

    void fullQueueGivesUpTheOldest()
    {
        FakeHttpServer server({500});
        auto manager = makeManager(2);
        manager->addSubscription(subscriber(server.url(), {"*"}));
        for (int i = 0; i < 3; ++i) {
            manager->trigger("n", {{"i", i}});
            // Each failure is awaited before the next trigger, which fixes the queue order as 0,
            // 1, 2. The third entry exceeds the limit of 2, so payload 0 moves to the history as
            // failed while 1 and 2 stay.
            QTRY_COMPARE(manager->inFlightCount(), 0);
        }
        const auto queue = manager->pendingDeliveries();
        QCOMPARE(queue.size(), 2);
        QCOMPARE(queue.at(0).payload.value("i").toInt(), 1);
        QCOMPARE(queue.at(1).payload.value("i").toInt(), 2);
        const auto history = manager->deliveryHistory();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().payload.value("i").toInt(), 0);
        QVERIFY(!history.first().success);
        QVERIFY(!history.first().lastError.isEmpty());
    }

    void unansweredAttemptTimesOut()
    {
        // With -1 the server takes the request and sends no answer.
        FakeHttpServer server({-1});
        auto manager = makeManager(1000, 300);
        manager->addSubscription(subscriber(server.url(), {"*"}));
        manager->trigger("booking.created", {});
        // The 300 ms limit runs in real time and not by m_now, so the test really waits; 5 seconds
        // leave room for a slow machine. A timeout is treated like an error status: attempt 1 is
        // counted and the delivery queued again.
        QTRY_COMPARE_WITH_TIMEOUT(manager->pendingDeliveries().size(), 1, 5000);
        QCOMPARE(manager->pendingDeliveries().first().attempts, 1);
        QVERIFY(!manager->pendingDeliveries().first().lastError.isEmpty());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp: its
// meta-object code has to be compiled here, after the class.
QUELMONT_TEST_GUILESS_MAIN(TestWebhooksManager)
#include "TestWebhooksManager.moc"
