// The main window's REST API: started when the preferences say so, its
// state and port in the status bar, and requests answered from the model
// the window holds.

#include "api/restapiserver.h"
#include "app/appcontext.h"
#include "app/localapihost.h"
#include "app/mainwindow.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "../api/httpclient.h"
#include "../ui/promptrecorder.h"
#include "../masterdata_ui/dialogtesting.h"
#include "app/settingssecretcodec.h"
#include "model/referencedata.h"
#include "settings_ui/settingswindow.h"
#include "menulookup.h"
#include "support/testappdata.h"
#include "support/testmain.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDesktopServices>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

// Takes the URLs the window hands to the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Filled in order of arrival. The tests read its size to tell how often a browser would have
    // been opened: one for a page, empty when the window only shows a message.
    QList<QUrl> urls;

public slots:
    // QDesktopServices finds this by its name, "open", so it has to stay a slot that takes a
    // single QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

// Each test builds its own MainWindow after writing the settings it needs, because the window is
// checked right after construction for what it made of them.
class TestMainWindowRestApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode moves the writable QStandardPaths locations to folders of their own. It has to
        // come before init() clears the application data, or the folders in normal use would be
        // meant.
        QStandardPaths::setTestModeEnabled(true);
        // Both names decide which store a plain QSettings() opens, so the tests and the window
        // must agree on them.
        QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    }

    void init()
    {
        TestSupport::clearAppData();
        // Without this an enabled flag or a port set by one test would reach the next, and
        // offUnlessEnabled() would find a server running.
        QSettings().clear();
    }

    void offUnlessEnabled()
    {
        MainWindow window;
        // The server object exists even when the API is off; only listening depends on the
        // setting.
        QVERIFY(window.localApi()->server());
        QVERIFY(!window.localApi()->server()->isListening());
        QCOMPARE(window.localApi()->statusLabel()->text(), QStringLiteral("REST API: aus"));
    }

    void enabledServerShowsItsPortAndAnswers()
    {
        const quint16 port = TestHttp::freePort();
        // Both values must be stored before the window is built, since the test expects the server
        // to listen as soon as the constructor returns.
        QSettings().setValue("rest_api/enabled", true);
        QSettings().setValue("rest_api/port", port);
        {
            // The key is stored the way the server keeps it.
            RestApiServer keeper(nullptr);
            // This server never listens and has no data; it only stores the key. The window's own
            // server, built afterwards, must accept the same plain text in the request header.
            keeper.setApiKey("window-key");
        }
        MainWindow window;
        QVERIFY(window.localApi()->server()->isListening());
        QCOMPARE(window.localApi()->statusLabel()->text(), QStringLiteral("REST API: aktiv auf Port %1").arg(port));
        // The cleared folder holds no data file, so the window counts as ready without a load
        // having been started.
        QVERIFY(window.isDataReady());
        const TestHttp::Answer answer = TestHttp::get(port, "/api/v2/metrics?format=json", {{"X-API-Key", "window-key"}});
        QCOMPARE(answer.status, 200);
        // The payload sits under "data" in the answer, so that object is unwrapped before the
        // field is looked for.
        const QJsonObject data = QJsonDocument::fromJson(answer.body).object().value("data").toObject();
        QVERIFY(data.contains("rooms_count"));

        // Switching off through the server has to reach both the label and the stored setting at
        // once: the next two lines compare without waiting for events.
        window.localApi()->server()->setEnabled(false);
        QCOMPARE(window.localApi()->statusLabel()->text(), QStringLiteral("REST API: aus"));
        QCOMPARE(QSettings().value("rest_api/enabled").toBool(), false);
    }

    void portInUseIsShown()
    {
        QTcpServer blocker;
        // Port 0 lets the system pick a free port. The blocker holds it until the test ends, so
        // the window's attempt to listen on the same number has to fail.
        QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
        QSettings().setValue("rest_api/enabled", true);
        QSettings().setValue("rest_api/port", blocker.serverPort());
        // This must be announced before the window is built, as the warning comes during
        // construction. If it never comes, QTest fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("REST API server failed to start on port .*"));
        MainWindow window;
        QVERIFY(!window.localApi()->server()->isListening());
        // A third state beside "aus" and "aktiv": the setting is on, but listening failed. The
        // tool tip then has to name the port.
        QCOMPARE(window.localApi()->statusLabel()->text(), QStringLiteral("REST API: nicht gestartet"));
        QVERIFY(window.localApi()->statusLabel()->toolTip().contains(QString::number(blocker.serverPort())));
    }

    // Push registry, photo storage below the data folder, and a payment
    // provider only once its credentials are set.
    void servicesAreAttached()
    {
        // This store has another application name than the plain QSettings() that init() clears,
        // so the test empties it itself before the first window looks for credentials.
        QSettings payments("Quelmont", "HotelManagement");
        payments.clear();
        {
            // The block ends this window's life before credentials are written, so the second
            // window starts afresh with them.
            MainWindow window;
            RestApiServer *server = window.localApi()->server();
            QVERIFY(server->pushNotificationManager());
            QVERIFY(!server->stripePaymentService());
            QVERIFY(!server->payPalPaymentService());

            Guest guest;
            guest.last_name = "Berg";
            const int guestId = window.dataStore()->guestService().addGuest(guest);
            QImage image(20, 10, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray png;
            QBuffer buffer(&png);
            // QImage::save needs a device already open for writing, and the format named, because
            // a buffer has no file suffix to tell it from.
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            ApiRequest request;
            request.method = "POST";
            request.path = "/api/v2/uploads/guest-photos";
            // The path stands alone, while the target also carries the query: for guest 1 it is
            // "/api/v2/uploads/guest-photos?guest_id=1".
            request.target = request.path + QStringLiteral("?guest_id=%1").arg(guestId);
            request.headers.insert("content-type", "multipart/form-data; boundary=zz");
            // A part opens with "--" and the boundary "zz" from the header, then its own headers,
            // an empty line and the bytes. The line break before "--zz--" belongs to the boundary
            // and not to the picture.
            request.bodyBytes = "--zz\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.png\"\r\n\r\n" + png
                + "\r\n--zz--\r\n";
            // The request never passes through a socket, so the test fills in this flag and the
            // headers by hand before handing it to handleRequest().
            request.valid = true;
            server->setApiKey("k");
            request.headers.insert("x-api-key", "k");
            const ApiResponse response = server->handleRequest(request);
            QCOMPARE(response.statusCode, 201);
            const QString key = QJsonDocument::fromJson(response.body).object().value("data").toObject()
                                    .value("storage_path").toString();
            // The answer gives a path relative to the uploads folder. Looking for the file on disk
            // shows that the photo was really stored there.
            QVERIFY(QFileInfo::exists(window.dataDir() + "/uploads/" + key));
        }
        payments.setValue("stripe_secret_key", "sk_test_1");
        payments.setValue("paypal_client_id", "id");
        payments.setValue("paypal_client_secret", "secret");
        payments.sync();
        {
            MainWindow window;
            QVERIFY(window.localApi()->server()->stripePaymentService());
            QVERIFY(window.localApi()->server()->payPalPaymentService());
        }
        // A failed check returns before this line, which is why the test also clears the store at
        // its start.
        payments.clear();
    }

    // The menu entry opens the page in the browser with a one-time pass;
    // the page then holds the key, the same address a second time nothing.
    void mobileAppOpensThePageOnce()
    {
        const quint16 port = TestHttp::freePort();
        QSettings().setValue("rest_api/enabled", true);
        QSettings().setValue("rest_api/port", port);
        {
            RestApiServer keeper(nullptr);
            keeper.setApiKey("window-key");
        }
        MainWindow window;
        QVERIFY(window.localApi()->server()->webhooksManager());
        UrlCatcher catcher;
        // The handler applies to the whole process. It is taken away right after the trigger,
        // before a failing check could return and destroy the catcher while it is still
        // registered.
        QDesktopServices::setUrlHandler("http", &catcher, "open");
        QAction *entry = menuEntry(window, "Verwaltung", QString::fromUtf8("Mobile App öffnen..."));
        QVERIFY(entry);
        entry->trigger();
        QDesktopServices::unsetUrlHandler("http");
        QCOMPARE(catcher.urls.size(), 1);
        const QUrl url = catcher.urls.first();
        // The address may carry only the pass; the key itself appears later, in the body of the
        // page.
        QVERIFY(!url.toString().contains("window-key"));
        QCOMPARE(url.port(), int(port));
        // The query is kept percent-encoded, so the pass goes out exactly as it stands in the
        // address.
        const QString target = url.path() + "?" + url.query(QUrl::FullyEncoded);
        const TestHttp::Answer page = TestHttp::get(port, target);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("Quelmont Mobile"));
        QVERIFY(page.body.contains("var API_KEY = \"window-key\";"));
        // The first request used up the pass, so the identical target is now refused.
        QCOMPARE(TestHttp::get(port, target).status, 401);
    }

    // Switching the API on and making a key in the settings window take
    // effect at once, without a restart.
    void settingsWindowSwitchesTheServer()
    {
        const quint16 port = TestHttp::freePort();
        // The program's own protection, as at start: the page stores no key without it.
        MainWindow window;
        window.context().setSecretCodec(std::make_shared<const ProtectorSettingsCodec>());
        Room room;
        room.name = QStringLiteral("Seeblick");
        window.dataStore()->reference().addRoom(room);
        QVERIFY(window.saveDataAndWait());
        // The pointer is taken while the server is off and used again after the dialog, so this
        // same object has to start listening.
        RestApiServer *server = window.localApi()->server();
        QVERIFY(!server->isListening());
        bool ran = false;
        // This has to be set up before the menu entry is triggered, because a modal window holds
        // trigger() until it closes. The local variables captured by reference are still alive
        // then.
        onNextModal<SettingsWindow>(this, [&](SettingsWindow *settings) {
            ran = true;
            auto *list = settings->findChild<QListWidget *>(QStringLiteral("settingsCategories"));
            // The category is chosen before its fields are looked up. value(0) gives null instead
            // of reading past the end if no entry has that name.
            list->setCurrentItem(list->findItems(QStringLiteral("API / OAuth2"), Qt::MatchExactly).value(0));
            settings->findChild<QCheckBox *>(QStringLiteral("rest_api/enabled"))->setChecked(true);
            settings->findChild<QSpinBox *>(QStringLiteral("rest_api/port"))->setValue(port);
            settings->findChild<QPushButton *>(QStringLiteral("generateApiKey"))->click();
            buttonWithText(settings, QStringLiteral("OK"))->click();
            // If OK did not close the window, it is closed here; otherwise trigger() would not
            // return.
            if (settings->isVisible())
                settings->reject();
        });
        menuEntry(window, "Bearbeiten", "Einstellungen")->trigger();
        QVERIFY(ran);
        // Runs the event loop until the server listens or the time limit passes, so the start need
        // not be finished when the dialog closes.
        QTRY_VERIFY(server->isListening());
        QCOMPARE(server->port(), port);
        const QString key = server->apiKey();
        QVERIFY(!key.isEmpty());
        QCOMPARE(TestHttp::get(port, "/api/v2/rooms", {{"X-API-Key", key}}).status, 200);
    }

    void mobileAppWithoutKeySaysSo()
    {
        const quint16 port = TestHttp::freePort();
        QSettings().setValue("rest_api/enabled", true);
        QSettings().setValue("rest_api/port", port);
        MainWindow window;
        // Shows that the server runs, so the missing key is the only reason left for the message
        // below.
        QVERIFY(window.localApi()->server()->isListening());
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("http", &catcher, "open");
        PromptRecorder prompts(&window);
        menuEntry(window, "Verwaltung", QString::fromUtf8("Mobile App öffnen..."))->trigger();
        QDesktopServices::unsetUrlHandler("http");
        // No address may reach the browser, and the one prompt has to explain why.
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(prompts.requests.size(), 1);
        QVERIFY(prompts.requests.first().text.startsWith(QStringLiteral("Die REST API hat noch keinen API-Schlüssel.")));
    }

    void mobileAppWithoutServerSaysSo()
    {
        // init() cleared the settings, so the server is off and the message must speak of that,
        // not of a key.
        MainWindow window;
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("http", &catcher, "open");
        PromptRecorder prompts(&window);
        menuEntry(window, "Verwaltung", QString::fromUtf8("Mobile App öffnen..."))->trigger();
        QDesktopServices::unsetUrlHandler("http");
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(prompts.requests.size(), 1);
        QVERIFY(prompts.requests.first().text.startsWith(QStringLiteral("Die REST API ist nicht aktiv.")));
    }
};

QUELMONT_TEST_MAIN(TestMainWindowRestApi)
#include "TestMainWindowRestApi.moc"
