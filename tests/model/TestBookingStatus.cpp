/*
 * Pins down how a booking status number turns into its key, settings key, German name and colour,
 * and how text turns back into a status. The look-ups are tested row by row with plain integers
 * and again through the enum overloads, the parser with good and bad text. A last loop joins both
 * directions, feeding each key back into the parser. The tests share no state, so they run in any
 * order.
 */
#include "model/bookingstatus.h"
#include "support/testmain.h"

#include <QTest>

class TestBookingStatus : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a slot with the one of the same name plus _data and runs it once per row, so the
    // two names must change together.
    void mappings_data();
    void mappings();
    void parse_data();
    void parse();
    void roundTrips();
};

void TestBookingStatus::mappings_data()
{
    // The status is an int, not the enum, so rows can hold numbers such as 42 that have no
    // enumerator.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("settingsKey");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QColor>("color");

    // Alpha is fixed at 220 for each row. The texts go through fromUtf8 because names such as
    // "Bestätigt" hold umlauts.
    auto row = [](const char *tag, int status, const char *key, const char *settingsKey,
                  const char *name, int r, int g, int b) {
        QTest::newRow(tag) << status << QString::fromUtf8(key) << QString::fromUtf8(settingsKey)
                           << QString::fromUtf8(name) << QColor(r, g, b, 220);
    };
    row("tentative", 0, "tentative", "tentative", "Vorläufig", 255, 152, 0);
    row("confirmed", 1, "confirmed", "confirmed", "Bestätigt", 33, 150, 243);
    row("guaranteed", 2, "guaranteed", "guaranteed", "Garantiert", 25, 118, 210);
    row("checked in", 3, "checked_in", "checked_in", "Eingecheckt", 156, 39, 176);
    row("checked out", 4, "checked_out", "checked_out", "Ausgecheckt", 158, 158, 158);
    // An empty settings key means the status has none; roundTrips() skips the parser check for it.
    row("no show", 5, "no_show", "", "No-Show", 239, 154, 154);
    row("cancelled", 6, "cancelled", "", "Storniert", 244, 67, 54);
    row("waitlist", 7, "waitlist", "", "Warteliste", 186, 104, 200);
    row("offer", 8, "offer", "offer", "Angebot", 129, 199, 132);
    row("new online", 9, "new_online", "new_online", "Neu (Online)", 79, 195, 247);
    row("cancelled online", 10, "cancelled_online", "cancelled_online", "Online storniert", 255,
        138, 101);
    // Values outside the vocabulary can sit in memory (old data, casts).
    row("11", 11, "confirmed", "", "Bestätigt", 186, 104, 200);
    // Key and name fall back to those of status 1, but the settings key is empty and the colour is
    // that of status 7: 42 reads "Bestätigt" in 186, 104, 200.
    row("-1", -1, "confirmed", "", "Bestätigt", 186, 104, 200);
    row("42", 42, "confirmed", "", "Bestätigt", 186, 104, 200);
    row("99", 99, "confirmed", "", "Bestätigt", 186, 104, 200);
}

void TestBookingStatus::mappings()
{
    QFETCH(int, status);
    QFETCH(QString, key);
    QFETCH(QString, settingsKey);
    QFETCH(QString, displayName);
    QFETCH(QColor, color);

    QCOMPARE(bookingStatusKey(status), key);
    QCOMPARE(bookingStatusSettingsKey(status), settingsKey);
    QCOMPARE(bookingStatusDisplayName(status), displayName);
    const QColor actual = bookingStatusColor(status);
    QCOMPARE(actual.rgba(), color.rgba());
    QCOMPARE(actual.alpha(), 220);

    // The enum overloads are the same look-ups.
    const auto typed = static_cast<BookingStatus>(status);
    QCOMPARE(bookingStatusKey(typed), key);
    QCOMPARE(bookingStatusSettingsKey(typed), settingsKey);
    QCOMPARE(bookingStatusDisplayName(typed), displayName);
    QCOMPARE(bookingStatusColor(typed).rgba(), color.rgba());
}

void TestBookingStatus::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");

    QTest::newRow("exact key") << "checked_out" << 4;
    QTest::newRow("capitals") << "CANCELLED_ONLINE" << 10;
    // Surrounding white space and letter case do not count, but the rest must match a key exactly.
    QTest::newRow("tab and line break") << "\tno_show\n" << 5;
    QTest::newRow("blanks and mixed case") << "  Tentative " << 0;
    // From here on nothing matches a key, so the parser falls back to 1. Display names and numbers
    // are not keys either: "Storniert" gives 1, not 6.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("blocked") << "blocked" << 1;
    QTest::newRow("german name") << QString::fromUtf8("Bestätigt") << 1;
    QTest::newRow("german name of other status") << "Storniert" << 1;
    QTest::newRow("digit") << "6" << 1;
    QTest::newRow("blank instead of underscore") << "no show" << 1;
    QTest::newRow("prefix only") << "cancel" << 1;
}

void TestBookingStatus::parse()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QCOMPARE(static_cast<int>(bookingStatusFromKey(text)), status);
}

void TestBookingStatus::roundTrips()
{
    for (int v = 0; v <= 10; ++v) {
        // A key the parser did not know would come back as 1.
        QCOMPARE(static_cast<int>(bookingStatusFromKey(bookingStatusKey(v))), v);
        const QString settingsKey = bookingStatusSettingsKey(v);
        if (!settingsKey.isEmpty())
            QCOMPARE(static_cast<int>(bookingStatusFromKey(settingsKey)), v);
    }
}

QUELMONT_TEST_GUILESS_MAIN(TestBookingStatus)
#include "TestBookingStatus.moc"
