// The local API host without the main window: the server it starts from
// the preferences, its status line, and the model and readiness it is
// handed.

#include "api/restapiserver.h"
#include "app/localapihost.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "../api/httpclient.h"
#include "support/testappdata.h"
#include "support/testmain.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// The number of rooms serves as a fingerprint: it shows in the reply which model answered.
std::shared_ptr<DataStore> houseWithRooms(int count)
{
    auto store = std::make_shared<DataStore>();
    for (int i = 1; i <= count; ++i) {
        Room room;
        room.name = QStringLiteral("Zimmer %1").arg(i);
        store->reference().addRoom(room);
    }
    return store;
}

// Returns -1 when the reply holds no such number, so a missing value differs from a house with no
// rooms.
int roomsCount(quint16 port, int *status)
{
    const TestHttp::Answer answer = TestHttp::get(port, "/api/v2/metrics?format=json", {{"X-API-Key", "host-key"}});
    *status = answer.status;
    return QJsonDocument::fromJson(answer.body).object().value("data").toObject().value("rooms_count").toInt(-1);
}

} // namespace

class TestLocalApiHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    }

    void init()
    {
        TestSupport::clearAppData();
        // The settings persist between runs, and a leftover rest_api/enabled would make the host
        // in offUnlessEnabled() listen.
        QSettings().clear();
    }

    void offUnlessEnabled()
    {
        QWidget window;
        QTemporaryDir dir;
        // The data count as ready here, so only the missing setting keeps the server off.
        LocalApiHost host(houseWithRooms(1), dir.path(), true, &window);
        QVERIFY(!host.server()->isListening());
        QCOMPARE(host.statusLabel()->text(), QStringLiteral("REST API: aus"));
        QCOMPARE(host.openMobileAppAction()->text(), QStringLiteral("Mobile App öffnen..."));
    }

    // Requests are refused until the data are ready, then answered from
    // the model the host holds, the new one once it is handed over.
    void answersFromTheModelItIsHanded()
    {
        const quint16 port = TestHttp::freePort();
        // Both values must be stored before the host is built, as it is expected to listen right
        // after construction.
        QSettings().setValue("rest_api/enabled", true);
        QSettings().setValue("rest_api/port", port);
        {
            // A short-lived server stores the key that roomsCount() sends; the 200 further down
            // shows that the host's own server accepts it.
            RestApiServer keeper(nullptr);
            keeper.setApiKey("host-key");
        }
        QWidget window;
        QTemporaryDir dir;
        LocalApiHost host(houseWithRooms(1), dir.path(), false, &window);
        QVERIFY(host.server()->isListening());
        QCOMPARE(host.statusLabel()->text(), QStringLiteral("REST API: aktiv auf Port %1").arg(port));

        int status = 0;
        roomsCount(port, &status);
        QCOMPARE(status, 503);
        host.setDataReady(true);
        QCOMPARE(roomsCount(port, &status), 1);
        QCOMPARE(status, 200);
        // Swaps the model under the running server: same port, no restart, and readiness is not
        // set again.
        host.setModel(houseWithRooms(3));
        QCOMPARE(roomsCount(port, &status), 3);

        // Switched off at the server itself, not through the host, and the host's label must still
        // follow.
        host.server()->setEnabled(false);
        QCOMPARE(host.statusLabel()->text(), QStringLiteral("REST API: aus"));
    }
};

QUELMONT_TEST_MAIN(TestLocalApiHost)
#include "TestLocalApiHost.moc"
