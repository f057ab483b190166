// The saved calendar views and their file: the record's JSON form, the
// built-in views of a first start, ids and default marks, the last state in
// the settings, and a file that cannot be read being kept, not overwritten.

#include "calendar_ui/viewprofilemanager.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TestSupport::readFile;
using TestSupport::readJsonArray;
using TestSupport::writeFile;

// Keeps the manager's order, so the comparisons below check the sequence as well as the names.
QStringList names(const ViewProfileManager &manager)
{
    QStringList result;
    for (const ViewProfile &p : manager.profiles())
        result << p.name;
    return result;
}

// Sets the name alone and leaves the id to addProfile(), which assigns it and returns it.
ViewProfile named(const QString &name)
{
    ViewProfile p;
    p.name = name;
    return p;
}

} // namespace

// All tests share one temporary directory and the application's settings, and init() empties both.
// The file lies in a "data" subfolder that does not exist after init(), so a first save has to
// create it, and a test that writes the file itself must call mkpath first.
class TestViewProfileManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("data/view_profiles.json")); }

private slots:
    void init()
    {
        // removeRecursively() deletes the directory itself along with its content, so it has to be
        // made again before a test uses it.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        // The last state is kept in the settings and not in the file, so clearing the directory
        // alone would let it leak into the next test.
        QSettings().clear();
    }

    // Each value set here differs from the default that fromJson() falls back to, so a field lost
    // on the way out or back shows up as a mismatch.
    void profileJsonRoundTrip()
    {
        ViewProfile p;
        p.id = 7;
        p.name = QStringLiteral("Woche");
        p.isDefault = true;
        p.zoomLevel = -3;
        p.visibleDate = QDate(2026, 3, 14);
        p.scrollAlignment = 1;
        p.statusFilter = 2;
        p.groupFilter = 12;
        p.visibleRoomIds = {4, 5};
        p.showInactiveRooms = true;
        p.roomColumnWidth = 250;
        const QJsonObject json = p.toJson();
        QCOMPARE(json.value("visibleDate").toString(), QStringLiteral("2026-03-14"));
        QCOMPARE(json.value("isDefault").toBool(), true);
        QCOMPARE(json.value("visibleRoomIds").toArray(), QJsonArray({4, 5}));

        const ViewProfile back = ViewProfile::fromJson(json);
        QCOMPARE(back.id, 7);
        QCOMPARE(back.name, p.name);
        QCOMPARE(back.isDefault, true);
        QCOMPARE(back.zoomLevel, -3);
        QCOMPARE(back.visibleDate, p.visibleDate);
        QCOMPARE(back.scrollAlignment, 1);
        QCOMPARE(back.statusFilter, 2);
        QCOMPARE(back.groupFilter, 12);
        QCOMPARE(back.visibleRoomIds, QList<int>({4, 5}));
        QCOMPARE(back.showInactiveRooms, true);
        QCOMPARE(back.roomColumnWidth, 250);

        // A null date is written as an empty text and reads back as null.
        const QJsonObject empty = ViewProfile().toJson();
        // The key must be present as a text; toString() alone would also return an empty string
        // for a missing or null value.
        QVERIFY(empty.value("visibleDate").isString());
        QCOMPARE(empty.value("visibleDate").toString(), QString());
        QVERIFY(!ViewProfile::fromJson(empty).visibleDate.isValid());
        // One key for each of the eleven fields set above. A new field in the record changes this
        // count and needs its own line in the round trip.
        QCOMPARE(empty.keys().size(), 11);
    }

    // Each row damages some fields and leaves the others out, so the one set of checks in the test
    // covers both mistyped and missing values.
    void mistypedValuesTakeTheirDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty object") << QByteArray("{}");
        // Numbers given as texts are not converted: a width of "300" yields the default 180, not
        // 300.
        QTest::newRow("texts for numbers") << QByteArray("{\"id\":\"3\",\"zoomLevel\":\"2\",\"statusFilter\":\"1\",\"groupFilter\":\"x\",\"roomColumnWidth\":\"300\",\"scrollAlignment\":\"1\"}");
        // Fractions are not rounded or cut either: 200.5 yields 180 and an id of 1.5 yields 0.
        QTest::newRow("fractions") << QByteArray("{\"id\":1.5,\"zoomLevel\":0.5,\"statusFilter\":2.25,\"groupFilter\":-1.5,\"roomColumnWidth\":200.5,\"scrollAlignment\":0.9}");
        // A 1 does not count as true, nor does the text "true", and a date is read in the ISO form
        // only, so "14.03.2026" gives an invalid date.
        QTest::newRow("wrong kinds") << QByteArray("{\"name\":5,\"isDefault\":1,\"showInactiveRooms\":\"true\",\"visibleDate\":\"14.03.2026\",\"visibleRoomIds\":\"1,2\"}");
    }

    void mistypedValuesTakeTheirDefaults()
    {
        QFETCH(QByteArray, json);
        const ViewProfile p = ViewProfile::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(p.id, 0);
        QCOMPARE(p.name, QString());
        QCOMPARE(p.isDefault, false);
        QCOMPARE(p.zoomLevel, 0);
        QVERIFY(!p.visibleDate.isValid());
        QCOMPARE(p.scrollAlignment, 0);
        // The two filters fall back to -1 and not to 0 like the other numbers, so 0 remains
        // distinct from the default.
        QCOMPARE(p.statusFilter, -1);
        QCOMPARE(p.groupFilter, -1);
        QVERIFY(p.visibleRoomIds.isEmpty());
        QCOMPARE(p.showInactiveRooms, false);
        QCOMPARE(p.roomColumnWidth, 180);
    }

    // A bad entry becomes 0 instead of being dropped, so the list keeps its length and the good
    // ids keep their places: 3 stays first and 8 stays fifth.
    void roomIdsThatAreNoNumbersReadAsZero()
    {
        const ViewProfile p = ViewProfile::fromJson(
            QJsonDocument::fromJson("{\"visibleRoomIds\":[3,\"4\",null,2.5,8]}").object());
        QCOMPARE(p.visibleRoomIds, QList<int>({3, 0, 0, 0, 8}));
    }

    // The built-ins depend on the file being absent, not on the list being empty. That is why the
    // second manager at the end, which finds a file holding "[]", starts without any.
    void firstStartWritesTheBuiltInViews()
    {
        QVERIFY(!QFile::exists(path()));
        ViewProfileManager manager(path(), nullptr);
        QCOMPARE(names(manager), QStringList({"Standard", "Detailansicht", "Übersicht"}));
        const QJsonArray file = readJsonArray(path());
        QCOMPARE(file.size(), 3);
        const QJsonObject standard = file.at(0).toObject();
        QCOMPARE(standard.value("id").toInt(), 1);
        QCOMPARE(standard.value("isDefault").toBool(), true);
        QCOMPARE(standard.value("zoomLevel").toInt(), 0);
        QCOMPARE(standard.value("visibleDate").toString(), QString());
        QCOMPARE(standard.value("statusFilter").toInt(), -1);
        QCOMPARE(standard.value("roomColumnWidth").toInt(), 180);
        QCOMPARE(standard.value("visibleRoomIds").toArray(), QJsonArray());
        QCOMPARE(file.at(1).toObject().value("zoomLevel").toInt(), 2);
        QCOMPARE(file.at(2).toObject().value("zoomLevel").toInt(), -2);
        QCOMPARE(file.at(2).toObject().value("isDefault").toBool(), false);
        // Written indented, through a temporary file that is gone again.
        QVERIFY(readFile(path()).contains("\n    {"));
        // Comparing the whole directory listing, not just the existence of the file, would reveal
        // a leftover temporary file.
        QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList("view_profiles.json"));
        QCOMPARE(manager.defaultProfile().name, QStringLiteral("Standard"));

        // Once saved the built-ins are ordinary views: deleting all of them
        // leaves an empty list, and none come back.
        for (int id : {1, 2, 3})
            QVERIFY(manager.deleteProfile(id));
        QCOMPARE(readJsonArray(path()), QJsonArray());
        ViewProfileManager again(path(), nullptr);
        QVERIFY(again.profiles().isEmpty());
        // An id of 0 is the answer for "no such profile"; real ids start at 1.
        QCOMPARE(again.defaultProfile().id, 0);
    }

    void idsNamesAndDefaultMarks()
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        // An existing file with an empty list keeps the built-ins away, so the ids can be followed
        // from 1.
        writeFile(path(), "[]");
        ViewProfileManager manager(path(), nullptr);
        QCOMPARE(manager.nextId(), 1);
        QCOMPARE(manager.addProfile(named("Standard")), 1);
        QCOMPARE(manager.addProfile(named("Woche")), 2);
        QCOMPARE(manager.addProfile(named("Monat")), 3);
        QVERIFY(manager.deleteProfile(3));
        // The next id is the highest one present plus one, with no memory of deleted ones: after 3
        // is deleted the highest is 2, so 3 is given out again.
        QCOMPARE(manager.addProfile(named("Jahr")), 3);   // the highest id is used again
        QVERIFY(manager.nameExists("standard"));
        QVERIFY(manager.nameExists("WOCHE"));
        // "Wochen" begins with the existing "Woche", so this shows that whole names are compared
        // and not their beginnings.
        QVERIFY(!manager.nameExists("Wochen"));
        QCOMPARE(manager.profile(99).id, 0);
        QVERIFY(!manager.deleteProfile(99));

        // Without a mark the first counts as the default.
        QCOMPARE(manager.defaultProfile().id, 1);
        ViewProfile marked = manager.profile(2);
        marked.isDefault = true;
        QVERIFY(manager.updateProfile(marked));
        ViewProfile alsoMarked = manager.profile(3);
        alsoMarked.isDefault = true;
        alsoMarked.name = QStringLiteral("Jahr 2");
        // updateProfile() stores the mark as given and leaves those of other profiles alone, so 2
        // and 3 are both marked now. Only setDefaultProfile() brings the list back to a single
        // mark.
        QVERIFY(manager.updateProfile(alsoMarked));
        QCOMPARE(manager.defaultProfile().id, 2);    // several marks: the first

        QVERIFY(manager.setDefaultProfile(3));
        int marks = 0;
        for (const ViewProfile &p : manager.profiles())
            marks += p.isDefault ? 1 : 0;
        QCOMPARE(marks, 1);
        QCOMPARE(manager.defaultProfile().name, QStringLiteral("Jahr 2"));

        // Everything so far is in the file.
        ViewProfileManager reread(path(), nullptr);
        // A second manager on the same path sees only what was saved, so this proves that each
        // change above reached the disk without a separate save call.
        QCOMPARE(names(reread), QStringList({"Standard", "Woche", "Jahr 2"}));
        QCOMPARE(reread.defaultProfile().id, 3);

        // Unknown ids change nothing on disk; the default marks in memory
        // are cleared, as asked.
        const QByteArray before = readFile(path());
        ViewProfile ghost = named("Geist");
        ghost.id = 42;
        QVERIFY(!manager.updateProfile(ghost));
        QVERIFY(!manager.setDefaultProfile(42));
        QCOMPARE(readFile(path()), before);
        // With the marks cleared, defaultProfile() falls back to the first profile, which is
        // unmarked. Hence the flag is checked here and not the id; the file still has the mark on
        // 3.
        QVERIFY(!manager.defaultProfile().isDefault);
    }

    void lastStateLivesInTheSettings()
    {
        ViewProfileManager manager(path(), nullptr);
        // With nothing saved yet the result is a default record with id 0, not an error.
        QCOMPARE(manager.loadLastState().id, 0);
        QCOMPARE(manager.loadLastState().roomColumnWidth, 180);

        ViewProfile state;
        state.id = 2;
        state.zoomLevel = 4;
        state.visibleDate = QDate(2026, 5, 2);
        state.scrollAlignment = 1;
        manager.saveLastState(2, state);
        QSettings settings;
        // The keys are spelled out because they are the stored format: renaming one would lose the
        // state that users already have in their settings.
        QCOMPARE(settings.value("viewProfile/lastProfileId").toInt(), 2);
        QCOMPARE(settings.value("viewProfile/lastState").toMap().value("zoomLevel").toInt(), 4);

        const ViewProfile back = manager.loadLastState();
        QCOMPARE(back.id, 2);
        QCOMPARE(back.zoomLevel, 4);
        QCOMPARE(back.visibleDate, QDate(2026, 5, 2));
        QCOMPARE(back.scrollAlignment, 1);
    }

    // Three ways of not being a list: valid JSON with an object at the top, an array that breaks
    // off, and a file of zero bytes. The last one is not the same as a missing file, which would
    // bring the built-ins.
    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("object") << QByteArray("{\"id\": 1, \"name\": \"Standard\"}");
        QTest::newRow("cut off") << QByteArray("[{\"id\": 1, \"name\": \"Stan");
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(path()).absolutePath());
        writeFile(path(), content);

        // Nothing is loaded, no built-ins are made, the file stays as it is.
        {
            // This manager only loads and is then destroyed. The one after the block opens the
            // file again, so the content found set aside later also shows that the first left it
            // untouched.
            ViewProfileManager manager(path(), nullptr);
            QVERIFY(manager.profiles().isEmpty());
            QCOMPARE(readFile(path()), content);
        }
        ViewProfileManager manager(path(), nullptr);
        QVERIFY(manager.profiles().isEmpty());

        // The first change moves it aside before the new list is written.
        QCOMPARE(manager.addProfile(named("Neu")), 1);
        QVERIFY(!manager.setAsidePath().isEmpty());
        QVERIFY(manager.setAsidePath() != path());
        QCOMPARE(readFile(manager.setAsidePath()), content);
        QCOMPARE(readJsonArray(path()).size(), 1);
        QCOMPARE(readJsonArray(path()).at(0).toObject().value("name").toString(), QStringLiteral("Neu"));

        // A readable file is simply replaced on later changes.
        QVERIFY(manager.addProfile(named("Zweit")) > 0);
        // Two files are expected: the one set aside and the current list. A third would mean that
        // the second change had moved a readable file aside too.
        QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files).size(), 2);
        QCOMPARE(readJsonArray(path()).size(), 2);
    }

    void elementsThatAreNoObjectsReadAsDefaults()
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        writeFile(path(), "[{\"id\": 4, \"name\": \"Vier\"}, 17, \"x\"]");
        ViewProfileManager manager(path(), nullptr);
        QCOMPARE(manager.profiles().size(), 3);
        QCOMPARE(manager.profiles().at(0).id, 4);
        QCOMPARE(manager.profiles().at(1).id, 0);
        QCOMPARE(manager.profiles().at(2).name, QString());
        // The id follows the highest one, 4 + 1 = 5, and not the number of records, which is 3.
        QCOMPARE(manager.nextId(), 5);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestViewProfileManager)
#include "TestViewProfileManager.moc"
