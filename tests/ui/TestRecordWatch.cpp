/*
 * Checks whether a form may still write its record once that record has changed or vanished in the
 * store. Scene sets up a store with one guest, a recorder for the message boxes and a RecordWatch
 * whose callbacks report into plain fields. The tests change or delete the guest through the
 * store's service, then compare the note, the number of reloads, the answer of mayWrite() and the
 * boxes asked for.
 */
#include "model/datastore.h"
#include "model/guestservice.h"
#include "support/testmain.h"
#include "ui/recordwatch.h"

#include "promptrecorder.h"

#include <QTest>
#include <QWidget>

// The decision every record window makes when its record changed elsewhere.
class TestRecordWatch : public QObject
{
    Q_OBJECT

private slots:
    void changeElsewhere_data();
    void changeElsewhere();
    void otherRecordsAndOwnSavesPassOver();
    void deletedRecordSavesNothing();
};

namespace {

struct Scene {
    DataStore store;
    PromptRecorder prompts;
    QWidget owner; // the form the watch belongs to
    int id = 0;
    bool edits = false;
    int reloads = 0;
    QString note;
    RecordWatch *watch = nullptr;

    // The three word forms handed to the watch come back in the texts checked below: the first in
    // the note on deletion, the second in "den Gast neu laden", the third in the title "Gast
    // geändert".
    Scene()
    {
        prompts.attach(&owner);
        Guest guest;
        guest.last_name = QStringLiteral("Weber");
        id = store.guestService().addGuest(guest);
        watch = new RecordWatch(&store, ModelChange::Guest, {QStringLiteral("Der Gast"), QStringLiteral("den Gast"),
                                                             QStringLiteral("Gast")},
                                {[this] { return edits; },
                                 [this] {
                                     // A reload ends in loaded(), which makes the new state the
                                     // base, so the clean form may write afterwards.
                                     ++reloads;
                                     watch->loaded();
                                 },
                                 [this](const QString &text) { note = text; }},
                                &owner);
        const int guestId = id;
        watch->follow<Guest>(guestId, [this, guestId] { return store.guestService().guestById(guestId); });
    }
    void renameElsewhere(const QString &name)
    {
        // The result is dereferenced unchecked, so the guest must still exist when this is called.
        Guest changed = *store.guestService().guestById(id);
        changed.last_name = name;
        store.guestService().updateGuest(changed);
    }
};

} // namespace

void TestRecordWatch::changeElsewhere_data()
{
    QTest::addColumn<bool>("edits");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("choice"); // -1: no box expected
    QTest::addColumn<bool>("writes");
    QTest::addColumn<int>("reloads");
    QTest::newRow("clean form reloads, then writes") << false << false << -1 << true << 1;
    QTest::newRow("edits, automatic save refused silently") << true << true << -1 << false << 0;
    // The choice is an index into the box's buttons: 0 overwrites, 1 reloads and 2 cancels. Only
    // overwriting lets the write through here.
    QTest::newRow("edits, overwrite") << true << false << 0 << true << 0;
    QTest::newRow("edits, reload") << true << false << 1 << false << 1;
    QTest::newRow("edits, cancel") << true << false << 2 << false << 0;
}

void TestRecordWatch::changeElsewhere()
{
    QFETCH(bool, edits);
    QFETCH(bool, automatic);
    QFETCH(int, choice);
    QFETCH(bool, writes);
    QFETCH(int, reloads);
    Scene scene;
    scene.edits = edits;
    // The edits flag must be set before this, as the note is expected right after the change and
    // only when there are edits.
    scene.renameElsewhere(QStringLiteral("Schmidt"));
    QCOMPARE(scene.note.contains(QStringLiteral("an anderer Stelle geändert")), edits);

    if (choice >= 0)
        scene.prompts.choiceAnswers = {choice};
    QCOMPARE(scene.watch->mayWrite(&scene.owner, automatic), writes);
    QCOMPARE(scene.reloads, reloads);
    QCOMPARE(scene.prompts.requests.size(), choice >= 0 ? 1 : 0);
    if (choice >= 0) {
        const MessagePrompt::Request &asked = scene.prompts.requests.first();
        QCOMPARE(asked.title, QStringLiteral("Gast geändert"));
        QCOMPARE(asked.choices, (QStringList{"Überschreiben", "Neu laden", "Abbrechen"}));
        QVERIFY(asked.text.contains(QStringLiteral("oder den Gast neu laden")));
    }
}

void TestRecordWatch::otherRecordsAndOwnSavesPassOver()
{
    Scene scene;
    scene.edits = true;
    Guest other;
    other.last_name = QStringLiteral("Andere");
    scene.store.guestService().addGuest(other);
    QVERIFY(scene.note.isEmpty());

    // The window's own save: loaded() takes the stored state as the base.
    scene.renameElsewhere(QStringLiteral("Eigen"));
    scene.watch->loaded();
    // A rename under pending edits sets the note, as changeElsewhere() shows, so an empty note
    // here means that loaded() cleared it.
    QVERIFY(scene.note.isEmpty());
    QVERIFY(scene.watch->mayWrite(&scene.owner, false));
    QVERIFY(scene.prompts.requests.isEmpty());
}

void TestRecordWatch::deletedRecordSavesNothing()
{
    Scene scene;
    QVERIFY(scene.store.guestService().deleteGuest(scene.id));
    QVERIFY(scene.watch->isGone());
    QCOMPARE(scene.note, QStringLiteral("Der Gast wurde inzwischen gelöscht. Es wird nichts mehr gespeichert."));
    // The automatic save comes first, while no box has been recorded; the save below, not
    // automatic, is refused with a message.
    QVERIFY(!scene.watch->mayWrite(&scene.owner, true));
    QVERIFY(scene.prompts.requests.isEmpty());
    QVERIFY(!scene.watch->mayWrite(&scene.owner, false));
    QCOMPARE(scene.prompts.lastText(), QStringLiteral("Der Gast ist nicht mehr vorhanden. Es wurde nichts gespeichert."));
}

QUELMONT_TEST_MAIN(TestRecordWatch)
#include "TestRecordWatch.moc"
