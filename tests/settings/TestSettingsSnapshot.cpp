/*
 * Checks that SettingsSnapshot can undo what a settings window wrote. The data-driven test passes
 * the stored map and the keys of each write to keep() before making that write, adds changes from
 * elsewhere, then applies restores() and compares the result with the expected map. A second test
 * checks that written() drops what was kept, so that a later keep() starts from the values stored
 * by then.
 */
#include "settings/settingssnapshot.h"
#include "support/testmain.h"

#include <QTest>

namespace {

using Map = QVariantMap;

// Applies a restore to a group the way the window does.
Map putBack(Map group, const SettingsSnapshot::Restore &restore)
{
    // insert() replaces the value of a key that exists, so an overwritten key gets its old value
    // back and other keys in the group are left alone.
    for (auto it = restore.values.cbegin(); it != restore.values.cend(); ++it)
        group.insert(it.key(), it.value());
    // Keys that had no value before the write can't be expressed in values, so they come as a
    // separate list and are taken out.
    for (const QString &key : restore.removed)
        group.remove(key);
    return group;
}

} // namespace

class TestSettingsSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void restoresExactlyWhatTheWindowOverwrote_data();
    void restoresExactlyWhatTheWindowOverwrote();
    void writtenForgetsEverything();
};

void TestSettingsSnapshot::restoresExactlyWhatTheWindowOverwrote_data()
{
    QTest::addColumn<Map>("before");
    QTest::addColumn<QList<Map>>("writes");
    QTest::addColumn<Map>("changedElsewhere");
    QTest::addColumn<Map>("expected");

    const Map start{{"a", 1}, {"b", QStringLiteral("alt")}};
    QTest::newRow("changed key goes back")
        << start << QList<Map>{{{"a", 2}}} << Map() << start;
    QTest::newRow("key that was absent is removed again")
        << start << QList<Map>{{{"neu", true}}} << Map() << start;
    // The second keep() sees a=2, yet the restore must yield a=1, the value from before the first
    // write. Key c was absent until the second write, so it has to be removed.
    QTest::newRow("two writes: the value before the first one")
        << start << QList<Map>{{{"a", 2}}, {{"a", 3}, {"c", 4}}} << Map() << start;
    // Keys the window never wrote keep what others put there meanwhile.
    QTest::newRow("changes made elsewhere stay")
        << start << QList<Map>{{{"a", 2}}} << Map{{"b", QStringLiteral("von aussen")}, {"x", 9}}
        << Map{{"a", 1}, {"b", QStringLiteral("von aussen")}, {"x", 9}};
    // A country's entry is one value under the key DE. The inner keys are not tracked separately,
    // so the whole inner map returns.
    QTest::newRow("nested entry is put back whole")
        << Map{{"DE", Map{{"template", "{name}"}, {"zip_before_city", true}}}}
        << QList<Map>{{{"DE", Map{{"template", ""}, {"zip_before_city", false}}}}} << Map()
        << Map{{"DE", Map{{"template", "{name}"}, {"zip_before_city", true}}}};
}

void TestSettingsSnapshot::restoresExactlyWhatTheWindowOverwrote()
{
    QFETCH(Map, before);
    QFETCH(QList<Map>, writes);
    QFETCH(Map, changedElsewhere);
    QFETCH(Map, expected);

    const int group = 7;
    SettingsSnapshot snapshot;
    QVERIFY(snapshot.isEmpty());
    Map stored = before;
    for (const Map &write : writes) {
        // keep() has to run before the insert below: it reads the old values from stored, and
        // afterwards they are gone.
        snapshot.keep(group, stored, write.keys());
        for (auto it = write.cbegin(); it != write.cend(); ++it)
            stored.insert(it.key(), it.value());
    }
    // These changes bypass keep(), so the snapshot can't know of them and the restore must leave
    // them in place.
    for (auto it = changedElsewhere.cbegin(); it != changedElsewhere.cend(); ++it)
        stored.insert(it.key(), it.value());

    QVERIFY(!snapshot.isEmpty());
    const QMap<int, SettingsSnapshot::Restore> restores = snapshot.restores();
    QCOMPARE(restores.keys(), QList<int>{group});
    QCOMPARE(putBack(stored, restores.value(group)), expected);
}

void TestSettingsSnapshot::writtenForgetsEverything()
{
    SettingsSnapshot snapshot;
    snapshot.keep(1, {{"a", 1}}, {"a"});
    // Key b is absent from the empty group, but it is about to be written, so group 2 still needs
    // an entry that removes it.
    snapshot.keep(2, {}, {"b"});
    snapshot.keep(3, {}, {}); // nothing overwritten: no entry
    QCOMPARE(snapshot.restores().keys(), (QList<int>{1, 2}));
    snapshot.written();
    QVERIFY(snapshot.isEmpty());
    QVERIFY(snapshot.restores().isEmpty());
    // After a write the new stored value is what a later cancel goes back to.
    snapshot.keep(1, {{"a", 5}}, {"a"});
    QCOMPARE(snapshot.restores().value(1).values, (Map{{"a", 5}}));
}

QUELMONT_TEST_APPLESS_MAIN(TestSettingsSnapshot)
#include "TestSettingsSnapshot.moc"
