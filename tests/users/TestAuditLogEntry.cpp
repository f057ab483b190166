/*
 * Pins down how audit entries translate between enum codes, stored names, German display names and
 * JSON. The first cases check the name tables and their fallbacks, the later ones take whole
 * entries through toJson() and fromJson(), including input of the wrong type. No case touches a
 * file or depends on another.
 */
#include "support/testmain.h"
#include "users/auditlogentry.h"

#include <QJsonArray>
#include <QTest>

class TestAuditLogEntry : public QObject
{
    Q_OBJECT

private slots:
    void vocabularies()
    {
        QCOMPARE(AuditLogEntry::actionToString(AuditAction::PasswordChanged), QStringLiteral("passwordchanged"));
        QCOMPARE(AuditLogEntry::actionDisplayName(AuditAction::BackupRestored), QStringLiteral("Backup wiederhergestellt"));
        QCOMPARE(AuditLogEntry::entityToString(AuditEntity::BankStatement), QStringLiteral("bankstatement"));
        QCOMPARE(AuditLogEntry::entityDisplayName(AuditEntity::Confirmation), QStringLiteral("Bestätigung"));
        // Display names show an unknown code as such, while the stored names two lines down fall
        // back to the defaults, view and booking.
        QCOMPARE(AuditLogEntry::actionDisplayName(static_cast<AuditAction>(26)), QStringLiteral("Unbekannt"));
        QCOMPARE(AuditLogEntry::entityDisplayName(static_cast<AuditEntity>(-1)), QStringLiteral("Unbekannt"));
        QCOMPARE(AuditLogEntry::actionToString(static_cast<AuditAction>(99)), QStringLiteral("view"));
        QCOMPARE(AuditLogEntry::entityToString(static_cast<AuditEntity>(22)), QStringLiteral("booking"));

        // Every stored name reads back as its own code.
        for (int i = 0; i < AuditLogEntry::ActionCount; ++i) {
            // The round trip also catches two codes sharing one stored name, since the name can
            // read back as only one of them.
            const auto a = static_cast<AuditAction>(i);
            QCOMPARE(AuditLogEntry::actionFromString(AuditLogEntry::actionToString(a)), a);
        }
        for (int i = 0; i < AuditLogEntry::EntityCount; ++i) {
            const auto e = static_cast<AuditEntity>(i);
            QCOMPARE(AuditLogEntry::entityFromString(AuditLogEntry::entityToString(e)), e);
        }
    }

    void parsingStoredNames_data()
    {
        // Case is ignored but blanks are not trimmed. Text that matches no stored name becomes
        // View.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("action");
        QTest::newRow("mixed case") << "ChEcKiN" << int(AuditAction::CheckIn);
        QTest::newRow("leading blank") << " checkin" << int(AuditAction::View);
        QTest::newRow("unknown") << "archive" << int(AuditAction::View);
        QTest::newRow("empty") << "" << int(AuditAction::View);
    }

    void parsingStoredNames()
    {
        QFETCH(QString, text);
        QFETCH(int, action);
        QCOMPARE(int(AuditLogEntry::actionFromString(text)), action);
        QCOMPARE(AuditLogEntry::entityFromString(QStringLiteral("Kitchen")), AuditEntity::Booking);
    }

    void jsonForm()
    {
        AuditLogEntry entry;
        QCOMPARE(entry.action, AuditAction::View);
        QCOMPARE(entry.entity, AuditEntity::Booking);
        entry.id = 12;
        // The 789 milliseconds are there to be lost: the JSON text stops at whole seconds, so the
        // entry read back has 14:03:22 exactly.
        entry.timestamp = QDateTime(QDate(2024, 6, 1), QTime(14, 3, 22, 789));
        entry.username = QStringLiteral("anna");
        entry.action = AuditAction::PaymentReceived;
        entry.entity = AuditEntity::Payment;
        entry.description = QStringLiteral("Müller: 12.50 €");

        const QJsonObject json = entry.toJson();
        // Unset fields are written too. The loop below demands empty strings, and a missing key
        // would give an undefined value that does not compare equal.
        QCOMPARE(json.size(), 13);
        QCOMPARE(json.value("timestamp").toString(), QStringLiteral("2024-06-01T14:03:22"));
        QCOMPARE(json.value("action").toString(), QStringLiteral("paymentreceived"));
        for (const char *key : { "entityName", "oldValue", "newValue", "ipAddress", "sessionId" })
            QCOMPARE(json.value(QLatin1String(key)), QJsonValue(QString()));

        const AuditLogEntry back = AuditLogEntry::fromJson(json);
        QCOMPARE(back.timestamp, QDateTime(QDate(2024, 6, 1), QTime(14, 3, 22)));
        QCOMPARE(back.description, entry.description);
        QCOMPARE(back.entity, AuditEntity::Payment);
        QCOMPARE(back.id, 12);

        // An entry without a date writes an empty string.
        QCOMPARE(AuditLogEntry().toJson().value("timestamp").toString(), QString());
    }

    void readingOddMembers()
    {
        const AuditLogEntry empty = AuditLogEntry::fromJson(QJsonObject());
        // A missing action gives Create, unlike unknown text, which gives View.
        QCOMPARE(empty.action, AuditAction::Create); // no "action" at all
        QCOMPARE(empty.entity, AuditEntity::Booking);
        QVERIFY(!empty.timestamp.isValid());

        // Numbers are accepted as codes, here 12 for CheckIn and 5 for Invoice. Values of the
        // wrong type fall back instead of being converted: 2.5 is no whole number and gives id 0,
        // the number 3 gives an empty user name, and the unparsable date stays invalid.
        QJsonObject numeric { { "action", 12 }, { "entity", 5 }, { "id", 2.5 }, { "username", 3 },
                              { "timestamp", "gestern" } };
        const AuditLogEntry n = AuditLogEntry::fromJson(numeric);
        QCOMPARE(n.action, AuditAction::CheckIn);
        QCOMPARE(n.entity, AuditEntity::Invoice);
        QCOMPARE(n.id, 0);
        QCOMPARE(n.username, QString());
        QVERIFY(!n.timestamp.isValid());
        QCOMPARE(n.toJson().value("action").toString(), QStringLiteral("checkin"));

        // A number outside the table is kept, shown as unknown, written as the default.
        const AuditLogEntry out = AuditLogEntry::fromJson(QJsonObject { { "action", 40 }, { "entity", true } });
        QCOMPARE(int(out.action), 40);
        QCOMPARE(out.actionDisplayName(), QStringLiteral("Unbekannt"));
        QCOMPARE(out.toJson().value("action").toString(), QStringLiteral("view"));
        // The entity was given as true, which is neither a name nor a number, so the default
        // applies.
        QCOMPARE(out.entity, AuditEntity::Booking);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestAuditLogEntry)
#include "TestAuditLogEntry.moc"
