/*
 * Tests the push device registry and the delivery of messages to FCM. Two local fake HTTP servers
 * stand in for the OAuth token endpoint and the FCM send endpoint, and the tests check the
 * requests they receive as well as the manager's own queue, history and reports. Time is the
 * member m_now, which the manager reads through a callback; a test moves it forward and then calls
 * processRetryQueue() itself. Persistence is checked by building a second manager on the same
 * QSettings, so init() has to clear that store before each test.
 */
#include "api/pushnotificationmanager.h"
#include "api/storedregistry.h"
#include "foundation/backgroundfilewriter.h"
#include "fakehttpserver.h"
#include "httpclient.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QTest>

#include <memory>

// Qt Test calls the private slots: initTestCase() once, init() before each test function and each
// data row. The helpers above the slots are not run as tests because they are not slots.
class TestPushNotificationManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The manager's clock. Managers read it through the lambda in options(), so an assignment
    // takes effect at once in those that already exist.
    QDateTime m_now;
    QString m_privateKeyPem;
    // Both servers are replaced in init(), so request counts start at zero in each test. options()
    // dereferences them and therefore can't be called earlier.
    std::unique_ptr<FakeHttpServer> m_tokenServer;
    std::unique_ptr<FakeHttpServer> m_fcm;

    PushNotificationManager::Options options()
    {
        PushNotificationManager::Options o;
        o.clock = [this] { return m_now; };
        // One hour of real time, far longer than a test runs, so the manager's own timer doesn't
        // interfere with the attempts being counted.
        o.retryIntervalMs = 3600 * 1000; // the tests drive the retries
        // An empty path gives the bare base address; the manager appends
        // "/v1/projects/.../messages:send" itself, as bookingNotificationReachesFcm() checks.
        o.sendBaseUrl = m_fcm->url(QString());
        o.defaultTokenUri = m_tokenServer->url("/token");
        // Each manager uses the same key file, so a second one can read the service account that
        // the first one stored encrypted.
        o.secretKeyFile = m_dir.filePath("secret.key");
        return o;
    }

    std::unique_ptr<PushNotificationManager> makeManager()
    {
        return std::make_unique<PushNotificationManager>(options());
    }

    // Builds the service account JSON with the fake token endpoint in it. QJsonObject orders its
    // keys, so two calls within one test give the same string, which the comparison after a reload
    // relies on. Without the key there is nothing to sign the assertion with.
    QString serviceAccount(bool withKey = true) const
    {
        QJsonObject account{{"type", "service_account"}, {"client_email", "push@hotel.example"},
                            {"token_uri", m_tokenServer->url("/token")}};
        if (withKey)
            account.insert("private_key", m_privateKeyPem);
        return QString::fromUtf8(QJsonDocument(account).toJson(QJsonDocument::Compact));
    }

    // Manager with project and account set, the state needed before a message can leave for FCM.
    // Both values go into the settings as well.
    std::unique_ptr<PushNotificationManager> configuredManager()
    {
        auto manager = makeManager();
        manager->setFcmProjectId("proj-1");
        manager->setFcmServiceAccount(serviceAccount());
        return manager;
    }

    // Leaves clientId, the active flag and both timestamps at their defaults; tests that need
    // other values set them on the returned copy.
    static PushDevice device(const QString &token, const QString &platform, const QString &user = "u1",
                             const QString &locale = "de")
    {
        PushDevice d;
        d.token = token;
        d.platform = platform;
        d.userId = user;
        d.locale = locale;
        d.appVersion = "1.0";
        return d;
    }

    // A body that is not valid JSON gives an empty object, so such a failure shows up as an empty
    // string in the comparisons that follow.
    static QJsonObject message(const FakeHttpServer::Request &request)
    {
        return QJsonDocument::fromJson(request.body).object().value("message").toObject();
    }

private slots:
    void initTestCase()
    {
        // The names decide which store a default-constructed QSettings opens. They have to be set
        // before the first one is created, because init() deletes a whole group from it.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QCoreApplication::setApplicationName("Push");
        QVERIFY(m_dir.isValid());
        QByteArray out;
        // A fresh RSA key pair is made for each run, which needs openssl on the path. The manager
        // signs with the private half; the public half later verifies that signature
        // independently.
        QCOMPARE(TestHttp::run("openssl", {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
                                           "-out", m_dir.filePath("fcm.pem")}, &out), 0);
        QCOMPARE(TestHttp::run("openssl", {"pkey", "-in", m_dir.filePath("fcm.pem"), "-pubout", "-out",
                                           m_dir.filePath("fcm.pub")}, &out), 0);
        QFile pem(m_dir.filePath("fcm.pem"));
        QVERIFY(pem.open(QIODevice::ReadOnly));
        m_privateKeyPem = QString::fromLatin1(pem.readAll());
    }

    void init()
    {
        // A write still queued by the previous test could otherwise put its devices back after the
        // group has been removed.
        StoredRegistryWriter::waitForWrites(); // the registry writes in the background
        QSettings().remove("push_notifications");
        // A fixed UTC instant. unconfiguredMessagesExpire() builds the same one again to count its
        // seconds from, so the two must stay equal.
        m_now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
        m_tokenServer = std::make_unique<FakeHttpServer>(QList<int>{200});
        // The token is valid for 3600 seconds, longer than the retry tests move the clock, so a
        // second fetch in them can't be explained by expiry.
        m_tokenServer->setAnswerBody("{\"access_token\":\"tok-1\",\"expires_in\":3600,\"token_type\":\"Bearer\"}");
        m_fcm = std::make_unique<FakeHttpServer>(QList<int>{200});
        m_fcm->setAnswerBody("{\"name\":\"projects/proj-1/messages/1\"}");
    }

    void registryKeepsOrderAndFirstRegistration()
    {
        const QDateTime first = m_now;
        {
            auto manager = makeManager();
            QVERIFY(manager->registerDevice(device("a", "android")));
            QVERIFY(manager->registerDevice(device("b", "ios", "u2")));
            QVERIFY(manager->registerDevice(device("c", "web")));
            m_now = m_now.addSecs(3600);
            // Registering a known token again takes over user and locale and renews lastSeenAt,
            // but keeps registeredAt and the place in the list. The inactive flag passed in is
            // overruled: a device that registers is active.
            PushDevice again = device("a", "android", "u9", "en");
            again.active = false;
            QVERIFY(manager->registerDevice(again));
            const PushDevice *a = manager->findDevice("a");
            QVERIFY(a);
            QCOMPARE(a->registeredAt, first);
            QCOMPARE(a->lastSeenAt, m_now);
            QCOMPARE(a->userId, QString("u9"));
            QVERIFY(a->active);
            QVERIFY(manager->unregisterDevice("c"));
            // Removing an unknown token also counts as success, so a repeated sign-off is
            // harmless.
            QVERIFY(manager->unregisterDevice("nobody"));
        }
        auto reloaded = makeManager();
        const auto list = reloaded->devices();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).token, QString("a"));
        QCOMPARE(list.at(1).token, QString("b"));
        QCOMPARE(list.at(0).registeredAt, first);
        QCOMPARE(list.at(0).locale, QString("en"));
    }

    void listsHoldActiveDevicesOnly()
    {
        auto manager = makeManager();
        manager->registerDevice(device("a1", "android", "anna"));
        manager->registerDevice(device("i1", "ios", "anna"));
        manager->registerDevice(device("a2", "android", "ben"));
        // Differs from the lookups below in case alone and must appear in neither list: platform
        // and user are matched exactly.
        manager->registerDevice(device("A3", "Android", "Anna"));
        PushDevice off = device("a2", "android", "ben");
        off.active = false;
        QVERIFY(manager->updateDevice(off));
        // updateDevice() changes known devices and does not add an unknown one.
        QVERIFY(!manager->updateDevice(device("zz", "android")));

        auto tokens = [](const QList<PushDevice> &list) {
            QStringList out;
            for (const auto &d : list)
                out << d.token;
            return out;
        };
        QCOMPARE(tokens(manager->devicesForPlatform("android")), QStringList{"a1"});
        QCOMPARE(tokens(manager->devicesForUser("anna")), (QStringList{"a1", "i1"}));
        // Touching an inactive device makes it active again, and it returns at its old place after
        // a1.
        QVERIFY(manager->touchDevice("a2"));
        QVERIFY(!manager->touchDevice("zz"));
        QCOMPARE(tokens(manager->devicesForPlatform("android")), (QStringList{"a1", "a2"}));
        QCOMPARE(manager->findDevice("a2")->lastSeenAt.timeSpec(), Qt::UTC);
    }

    // A burst of registrations rewrites the settings file once, off the
    // registering thread, and every device of it is kept.
    void burstIsWrittenOnce()
    {
        auto manager = makeManager();
        // Drains earlier writes, which would otherwise be counted as part of the burst.
        StoredRegistryWriter::waitForWrites();
        const int before = BackgroundFileWriter::shared().writesDone();
        for (int i = 0; i < 20; ++i)
            manager->registerDevice(device(QStringLiteral("tok%1").arg(i), "android"));
        QVERIFY(StoredRegistryWriter::waitForWrites());
        // The counter belongs to the shared writer and goes on across tests, hence the difference
        // instead of the absolute value.
        QCOMPARE(BackgroundFileWriter::shared().writesDone() - before, 1);
        QCOMPARE(QSettings().value("push_notifications/devices/size").toInt(), 20);
        QCOMPARE(makeManager()->devices().size(), 20);
    }

    // Each client has its own maxDevicesPerClient; a token another client
    // registers moves to it and counts there; the client is kept.
    void devicesPerClient()
    {
        const auto of = [this](const QString &token, const QString &client) {
            PushDevice d = device(token, "web");
            d.clientId = client;
            return d;
        };
        {
            auto manager = makeManager();
            // Fills A to the limit and leaves B one below it. The limit has to be above 5, because
            // a5 is used further down as a token A already holds.
            for (int i = 0; i < PushNotificationManager::maxDevicesPerClient; ++i) {
                QVERIFY(manager->registerDevice(of(QStringLiteral("a%1").arg(i), "A")));
                if (i < PushNotificationManager::maxDevicesPerClient - 1)
                    QVERIFY(manager->registerDevice(of(QStringLiteral("b%1").arg(i), "B")));
            }
            QVERIFY(!manager->registerDevice(of("a-more", "A")));
            // A client at its limit can still register a token it already has, since its count
            // doesn't grow.
            QVERIFY(manager->registerDevice(of("a5", "A")));
            // Taking over b0 would give A one device too many, so the move is refused like a new
            // registration.
            QVERIFY(!manager->registerDevice(of("b0", "A")));
            // The move fills B's last place and frees one of A's. That is why a1 is then refused
            // for B while a-more, turned down before, is accepted for A.
            QVERIFY(manager->registerDevice(of("a0", "B")));
            QVERIFY(!manager->registerDevice(of("a1", "B")));
            QVERIFY(manager->registerDevice(of("a-more", "A")));
            QCOMPARE(manager->devices().size(), 2 * PushNotificationManager::maxDevicesPerClient);
        }
        QVERIFY(StoredRegistryWriter::waitForWrites());
        auto reloaded = makeManager();
        QCOMPARE(reloaded->findDevice("a0")->clientId, QStringLiteral("B"));
        // B is still full after the reload, so the client of each device must have been stored for
        // the count to come out right.
        QVERIFY(!reloaded->registerDevice(of("b-more", "B")));
    }

    void staleDevicesAndStatistics()
    {
        auto manager = makeManager();
        manager->registerDevice(device("old", "android", "u1", "de"));
        m_now = m_now.addDays(20);
        manager->registerDevice(device("new", "ios", "u1", ""));
        // Not registered before, so the update fails and the total below stays at 2.
        PushDevice never = device("never", "web", "u1", "en");
        QVERIFY(manager->updateDevice(never) == false);
        m_now = m_now.addDays(5);

        // The clock is now at day 25: "old" was last seen 25 days ago and "new" 5 days ago, so a
        // threshold of 10 days catches the first alone.
        QCOMPARE(manager->staleDevices(10).size(), 1);
        QCOMPARE(manager->staleDevices(10).first().token, QString("old"));
        const PushDeviceStatistics stats = manager->statistics(10);
        QCOMPARE(stats.total, 2);
        // Stale devices still count as active; the two figures are independent.
        QCOMPARE(stats.active, 2);
        QCOMPARE(stats.stale, 1);
        QCOMPARE(stats.byPlatform.value("android"), 1);
        // The empty locale of "new" gets no entry, which leaves "de".
        QCOMPARE(stats.byLocale.size(), 1);
        QCOMPARE(stats.maxDaysSinceSeen, 25);
        QCOMPARE(manager->removeStaleDevices(10), 1);
        QCOMPARE(manager->removeStaleDevices(10), 0);
        QCOMPARE(makeManager()->devices().size(), 1);
    }

    void serviceAccountIsProtectedAtRest()
    {
        {
            auto manager = configuredManager();
        }
        StoredRegistryWriter::waitForWrites(); // the registry writes in the background
        QSettings settings;
        const QString stored = settings.value("push_notifications/fcm_service_account").toString();
        QVERIFY(stored.startsWith("qsp"));
        QVERIFY(!stored.contains("PRIVATE KEY"));
        QCOMPARE(settings.value("push_notifications/fcm_project_id").toString(), QString("proj-1"));
        // The new manager decrypts the stored text with the same key file and must return the
        // account unchanged.
        QCOMPARE(makeManager()->fcmServiceAccount(), serviceAccount());

        // Filled in from outside in the clear: still used.
        settings.setValue("push_notifications/fcm_service_account", "{\"client_email\":\"x\"}");
        settings.beginWriteArray("push_notifications/devices");
        settings.setArrayIndex(0);
        // An entry whose data can't be parsed is still loaded as a device with default values:
        // active, and without a valid registration time.
        settings.setValue("data", QByteArray("broken"));
        settings.endArray();
        settings.sync();
        auto manager = makeManager();
        QCOMPARE(manager->fcmServiceAccount(), QString("{\"client_email\":\"x\"}"));
        QCOMPARE(manager->devices().size(), 1);
        QVERIFY(manager->devices().first().active);
        QVERIFY(!manager->devices().first().registeredAt.isValid());
    }

    // Android first, then iOS; web and inactive devices get nothing. The
    // assertion is checked with openssl, the data map with python's json.
    void bookingNotificationReachesFcm()
    {
        // The devices are registered in the order web, iOS, Android, so the expected sending order
        // can't simply be the order of registration.
        auto manager = configuredManager();
        manager->registerDevice(device("web-1", "web"));
        manager->registerDevice(device("ios-1", "ios"));
        manager->registerDevice(device("and-1", "android"));
        QSignalSpy reports(manager.get(), &PushNotificationManager::deliveryReport);
        manager->notifyBookingCreated(17, "Frau Weiß");
        QTRY_COMPARE(m_fcm->requests.size(), 2);
        QTRY_COMPARE(reports.size(), 2);

        // One access token serves both messages.
        QCOMPARE(m_tokenServer->requests.size(), 1);
        const QUrlQuery form(QString::fromUtf8(m_tokenServer->requests.first().body));
        QCOMPARE(form.queryItemValue("grant_type", QUrl::FullyDecoded),
                 QString("urn:ietf:params:oauth:grant-type:jwt-bearer"));
        const QStringList parts = form.queryItemValue("assertion", QUrl::FullyDecoded).split('.');
        QCOMPARE(parts.size(), 3);
        // The assertion is a JWT: header, claims and signature, each base64url-encoded and joined
        // by dots.
        const QJsonObject claims = QJsonDocument::fromJson(
            QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding)).object();
        QCOMPARE(claims.value("iss").toString(), QString("push@hotel.example"));
        QCOMPARE(claims.value("aud").toString(), m_tokenServer->url("/token"));
        QCOMPARE(claims.value("exp").toInteger() - claims.value("iat").toInteger(), 3600);
        QFile sig(m_dir.filePath("assertion.sig"));
        QVERIFY(sig.open(QIODevice::WriteOnly));
        sig.write(QByteArray::fromBase64(parts.at(2).toLatin1(), QByteArray::Base64UrlEncoding));
        sig.close();
        QByteArray out;
        // The signature covers the first two parts exactly as sent, still encoded and with their
        // dot, so that text goes to openssl on standard input.
        QCOMPARE(TestHttp::run("openssl", {"dgst", "-sha256", "-verify", m_dir.filePath("fcm.pub"), "-signature",
                                           sig.fileName()}, &out, (parts.at(0) + '.' + parts.at(1)).toLatin1()), 0);
        QVERIFY(out.contains("Verified OK"));

        QStringList order;
        for (const auto &request : m_fcm->requests) {
            QCOMPARE(request.path, QByteArray("/v1/projects/proj-1/messages:send"));
            QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer tok-1"));
            const QJsonObject m = message(request);
            order << m.value("token").toString();
            QCOMPARE(m.value("notification").toObject().value("title").toString(), QString("Neue Buchung"));
            QCOMPARE(m.value("notification").toObject().value("body").toString(),
                     QString("Buchung für Frau Weiß eingegangen"));
            QCOMPARE(m.value("data").toObject().value("booking_id").toString(), QString("17"));
            // FCM accepts strings alone as data values. The script fails on an empty map or a
            // value of another type, such as a bare number 17 for the booking.
            QCOMPARE(TestHttp::run("python3", {"-c", "import json,sys; d=json.load(sys.stdin)['message']['data']; "
                                                     "sys.exit(0 if d and all(isinstance(v,str) for v in d.values()) else 1)"},
                                   &out, request.body), 0);
        }
        QCOMPARE(order, (QStringList{"and-1", "ios-1"}));
        QVERIFY(manager->pendingMessages().isEmpty());
        const auto history = manager->deliveryHistory();
        QCOMPARE(history.size(), 2);
        QVERIFY(history.first().delivered);
        QCOMPARE(history.first().lastAttemptAt, m_now);
        QVERIFY(reports.first().at(1).toBool());
    }

    void invoiceTextAndEmptyData()
    {
        auto manager = configuredManager();
        manager->registerDevice(device("and-1", "android"));
        manager->notifyInvoicePaid(5, 123.4);
        QTRY_COMPARE(m_fcm->requests.size(), 1);
        QJsonObject m = message(m_fcm->requests.first());
        QCOMPARE(m.value("notification").toObject().value("title").toString(), QString("Zahlungseingang"));
        // The text shows the amount with two decimals, while the data map below carries the
        // shortest form, "123.4".
        QCOMPARE(m.value("notification").toObject().value("body").toString(), QString("Rechnung 5 über 123.40 € bezahlt"));
        QCOMPARE(m.value("data").toObject().value("amount").toString(), QString("123.4"));
        QCOMPARE(m.value("data").toObject().value("event").toString(), QString("invoice.paid"));
        manager->sendToToken("and-1", "T", "B", {}, "normal");
        QTRY_COMPARE(m_fcm->requests.size(), 2);
        // An empty data map is left out of the request altogether, not sent as an empty object.
        QVERIFY(!message(m_fcm->requests.at(1)).contains("data"));
    }

    void failedAnswerKeepsTheMessage()
    {
        const QByteArray error = "{\"error\":{\"code\":404,\"message\":\"" + QByteArray(300, 'x') + "\"}}";
        m_fcm->setStatuses({404});
        m_fcm->setAnswerBody(error);
        auto manager = configuredManager();
        QSignalSpy reports(manager.get(), &PushNotificationManager::deliveryReport);
        manager->sendToToken("gone", "T", "B", {{"k", "v"}}, "high");
        QTRY_COMPARE(reports.size(), 1);
        QVERIFY(!reports.first().at(1).toBool());
        // The report carries the first 200 bytes of the answer, while lastError keeps the whole
        // text. Cutting by bytes is harmless here as the answer is plain ASCII.
        QCOMPARE(reports.first().at(2).toString(), QString::fromUtf8(error.left(200)));
        QCOMPARE(manager->pendingMessages().size(), 1);
        QCOMPARE(manager->pendingMessages().first().lastError, QString::fromUtf8(error));
        // A failed message stays in the queue for another attempt; history takes it once it is
        // delivered or given up.
        QVERIFY(manager->deliveryHistory().isEmpty());
    }

    void unconfiguredMessagesExpire()
    {
        auto manager = makeManager();
        const QRegularExpression warning("FCM nicht konfiguriert, Nachricht \"[0-9a-f-]{36}\" left in queue");
        // Each call covers one warning, and Qt Test fails the test if that warning doesn't come.
        // This one belongs to the first try made by sendToToken().
        QTest::ignoreMessage(QtWarningMsg, warning);
        manager->sendToToken("t", "T", "B", {}, "high");
        // Seconds since the message was queued. Attempts are counted at 30, 60 and 120; at 29 and
        // 119 the next one is not yet due, and by 150 the message has been given up.
        const QList<int> ticks = {29, 30, 60, 119, 120, 150};
        const QList<int> attempts = {0, 1, 2, 2, 3, 3};
        for (int i = 0; i < ticks.size(); ++i) {
            m_now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC).addSecs(ticks.at(i));
            // The three ticks at which the attempt count rises, each with a new warning.
            if (i == 1 || i == 2 || i == 4)
                QTest::ignoreMessage(QtWarningMsg, warning);
            manager->processRetryQueue();
            // At the last tick the queue is empty and first() would have no element to return.
            if (i < 5)
                QCOMPARE(manager->pendingMessages().first().attempts, attempts.at(i));
        }
        QVERIFY(manager->pendingMessages().isEmpty());
        QCOMPARE(manager->deliveryHistory().size(), 1);
        QCOMPARE(manager->deliveryHistory().first().lastError, QString("Max retry attempts exceeded"));
        QVERIFY(!manager->deliveryHistory().first().delivered);
        QCOMPARE(m_fcm->requests.size(), 0);
    }

    void withoutTokenNothingGoesOut_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<int>("tokenStatus");
        QTest::newRow("token endpoint refuses") << true << 401;
        // The endpoint would answer with 200 here, but without a key no assertion can be signed
        // and it is not even asked.
        QTest::newRow("no private key") << false << 200;
    }

    void withoutTokenNothingGoesOut()
    {
        QFETCH(bool, withKey);
        QFETCH(int, tokenStatus);
        m_tokenServer->setStatuses({tokenStatus});
        auto manager = makeManager();
        manager->setFcmProjectId("proj-1");
        manager->setFcmServiceAccount(serviceAccount(withKey));
        manager->sendToToken("t", "T", "B", {}, "high");
        // While the token is being fetched, lastError holds a waiting text that begins with
        // "Warte", so the loop waits for the final error. The message must remain queued, as
        // first() needs an element.
        QTRY_VERIFY(!manager->pendingMessages().first().lastError.isEmpty()
                    && !manager->pendingMessages().first().lastError.startsWith("Warte"));
        // Keeps the event loop running a little longer, so that an unwanted request would arrive
        // before the counts are taken.
        QTest::qWait(100);
        QCOMPARE(m_tokenServer->requests.size(), withKey ? 1 : 0);
        QCOMPARE(m_fcm->requests.size(), 0);
    }

    void slowAnswerIsNotSentTwice()
    {
        m_fcm->setStatuses({-1});
        auto manager = configuredManager();
        manager->sendToToken("t", "T", "B", {}, "high");
        QTRY_COMPARE(m_fcm->requests.size(), 1);
        // After 30 seconds a first retry would be due, but the request is still open. The queue
        // has to skip the message and leave its attempt count at 0.
        m_now = m_now.addSecs(30);
        manager->processRetryQueue();
        QTest::qWait(200);
        QCOMPARE(m_fcm->requests.size(), 1);
        QCOMPARE(manager->pendingMessages().first().attempts, 0);
    }

    void unauthorizedAnswerFetchesANewToken()
    {
        // The statuses are used in turn: the first send is refused, the second accepted.
        m_fcm->setStatuses({401, 200});
        auto manager = configuredManager();
        QSignalSpy reports(manager.get(), &PushNotificationManager::deliveryReport);
        manager->sendToToken("t", "T", "B", {}, "high");
        // The retry must come after the 401 is handled: until then the
        // message is in flight and is rightly not sent again.
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.first().at(1).toBool(), false);
        QCOMPARE(m_fcm->requests.size(), 1);
        m_now = m_now.addSecs(30);
        manager->processRetryQueue();
        QTRY_COMPARE(m_fcm->requests.size(), 2);
        // The first token had most of its 3600 seconds left, so the second fetch shows that a 401
        // makes the manager drop its cached token.
        QCOMPARE(m_tokenServer->requests.size(), 2);
        QTRY_VERIFY(manager->pendingMessages().isEmpty());
        QCOMPARE(manager->deliveryHistory().size(), 1);
    }

    void historyKeepsTheNewestHundred()
    {
        auto manager = configuredManager();
        for (int i = 0; i < 101; ++i)
            manager->sendToToken(QString::number(i), "T", "B", {}, "normal");
        // Size 100 is already reached with one message still open. Waiting for the empty queue
        // lets the last one finish, and the check after it shows that the history did not grow to
        // 101.
        QTRY_COMPARE_WITH_TIMEOUT(manager->deliveryHistory().size(), 100, 20000);
        QTRY_VERIFY(manager->pendingMessages().isEmpty());
        const auto history = manager->deliveryHistory();
        QCOMPARE(history.size(), 100);
        QSet<QString> tokens;
        for (const auto &m : history)
            tokens.insert(m.token);
        // A hundred different tokens prove that the entries belong to separate messages and none
        // is recorded twice.
        QCOMPARE(tokens.size(), 100);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestPushNotificationManager)
#include "TestPushNotificationManager.moc"
