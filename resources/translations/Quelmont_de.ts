<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>GuestRepository</name>
    <message numerus="yes">
        <source>%n Zeilen mit zu langem Text übersprungen (%1).</source>
        <translation>
            <numerusform>%n Zeile mit zu langem Text übersprungen (%1).</numerusform>
            <numerusform>%n Zeilen mit zu langem Text übersprungen (%1).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Gäste importiert</source>
        <translation>
            <numerusform>%n Gast importiert</numerusform>
            <numerusform>%n Gäste importiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Duplikate übersprungen</source>
        <translation>
            <numerusform>%n Duplikat übersprungen</numerusform>
            <numerusform>%n Duplikate übersprungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n leere Zeilen übersprungen</source>
        <translation>
            <numerusform>%n leere Zeile übersprungen</numerusform>
            <numerusform>%n leere Zeilen übersprungen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StatusBadge</name>
    <message>
        <source>vorlaeufig</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>vorläufig</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bestaetigt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bestätigt</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuestManagementWindow</name>
    <message numerus="yes">
        <source>%n Adressen</source>
        <translation>
            <numerusform>%n Adresse</numerusform>
            <numerusform>%n Adressen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>🎂 %1 (in %n Tagen)</source>
        <translation>
            <numerusform>🎂 %1 (in %n Tag)</numerusform>
            <numerusform>🎂 %1 (in %n Tagen)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Gäste wurden nach %1 exportiert.</source>
        <translation>
            <numerusform>%n Gast wurde nach %1 exportiert.</numerusform>
            <numerusform>%n Gäste wurden nach %1 exportiert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GlobalSearchDialog</name>
    <message numerus="yes">
        <source>%n Ergebnisse für &apos;%1&apos; gefunden</source>
        <translation>
            <numerusform>%n Ergebnis für &apos;%1&apos; gefunden</numerusform>
            <numerusform>%n Ergebnisse für &apos;%1&apos; gefunden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BookingOverviewPanel</name>
    <message numerus="yes">
        <source>%n Buchungen gefunden</source>
        <translation>
            <numerusform>%n Buchung gefunden</numerusform>
            <numerusform>%n Buchungen gefunden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>Die ältere Datendatei %1 weicht bei %n Rechnungen ab (Zahlungen, Storno oder Bezahlt-Status).
Sollen diese Rechnungen jetzt aus der ZQDB übernommen werden?</source>
        <translation>
            <numerusform>Die ältere Datendatei %1 weicht bei %n Rechnung ab (Zahlungen, Storno oder Bezahlt-Status).
Soll diese Rechnung jetzt aus der ZQDB übernommen werden?</numerusform>
            <numerusform>Die ältere Datendatei %1 weicht bei %n Rechnungen ab (Zahlungen, Storno oder Bezahlt-Status).
Sollen diese Rechnungen jetzt aus der ZQDB übernommen werden?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Rechnungen aus %1 abgeglichen.</source>
        <translation>
            <numerusform>%n Rechnung aus %1 abgeglichen.</numerusform>
            <numerusform>%n Rechnungen aus %1 abgeglichen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>🎂 %1 (in %n Tagen)</source>
        <translation>
            <numerusform>🎂 %1 (in %n Tag)</numerusform>
            <numerusform>🎂 %1 (in %n Tagen)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>🎉 %n Geburtstage heute: %1</source>
        <translation>
            <numerusform>🎉 %n Geburtstag heute: %1</numerusform>
            <numerusform>🎉 %n Geburtstage heute: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GuestWindows</name>
    <message numerus="yes">
        <source>Der Gast &apos;%1&apos; hat %n Buchungen. Trotzdem löschen?</source>
        <translation>
            <numerusform>Der Gast &apos;%1&apos; hat %n Buchung. Trotzdem löschen?</numerusform>
            <numerusform>Der Gast &apos;%1&apos; hat %n Buchungen. Trotzdem löschen?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ImportCheck</name>
    <message numerus="yes">
        <source>⚠ %n verwaiste Rechnungen (ohne Buchung)</source>
        <translation>
            <numerusform>⚠ %n verwaiste Rechnung (ohne Buchung)</numerusform>
            <numerusform>⚠ %n verwaiste Rechnungen (ohne Buchung)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>⚠ %n Rechnungen mit Summenabweichungen</source>
        <translation>
            <numerusform>⚠ %n Rechnung mit Summenabweichung</numerusform>
            <numerusform>⚠ %n Rechnungen mit Summenabweichungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>ℹ %n bestätigte Buchungen ohne Rechnung</source>
        <translation>
            <numerusform>ℹ %n bestätigte Buchung ohne Rechnung</numerusform>
            <numerusform>ℹ %n bestätigte Buchungen ohne Rechnung</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BulkActions</name>
    <message numerus="yes">
        <source>%n Buchungen ausgewählt</source>
        <translation>
            <numerusform>%n Buchung ausgewählt</numerusform>
            <numerusform>%n Buchungen ausgewählt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Neuer Status für %n Buchungen:</source>
        <translation>
            <numerusform>Neuer Status für %n Buchung:</numerusform>
            <numerusform>Neuer Status für %n Buchungen:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Möchten Sie %n Buchungen wirklich stornieren?</source>
        <translation>
            <numerusform>Möchten Sie %n Buchung wirklich stornieren?</numerusform>
            <numerusform>Möchten Sie %n Buchungen wirklich stornieren?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Möchten Sie %n Buchungen wirklich löschen?
Dies kann nicht rückgängig gemacht werden!</source>
        <translation>
            <numerusform>Möchten Sie %n Buchung wirklich löschen?
Dies kann nicht rückgängig gemacht werden!</numerusform>
            <numerusform>Möchten Sie %n Buchungen wirklich löschen?
Dies kann nicht rückgängig gemacht werden!</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BulkOperationsDialog</name>
    <message numerus="yes">
        <source>%1 von %n Buchungen ausgewählt</source>
        <translation>
            <numerusform>%1 von %n Buchung ausgewählt</numerusform>
            <numerusform>%1 von %n Buchungen ausgewählt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Möchten Sie die Aktion »%1« wirklich auf %n Buchungen anwenden?</source>
        <translation>
            <numerusform>Möchten Sie die Aktion »%1« wirklich auf %n Buchung anwenden?</numerusform>
            <numerusform>Möchten Sie die Aktion »%1« wirklich auf %n Buchungen anwenden?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Buchungen aktualisiert.</source>
        <translation>
            <numerusform>%n Buchung aktualisiert.</numerusform>
            <numerusform>%n Buchungen aktualisiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Buchungen gelöscht.</source>
        <translation>
            <numerusform>%n Buchung gelöscht.</numerusform>
            <numerusform>%n Buchungen gelöscht.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Buchungen zum Drucken bereitgestellt.</source>
        <translation>
            <numerusform>%n Buchung zum Drucken bereitgestellt.</numerusform>
            <numerusform>%n Buchungen zum Drucken bereitgestellt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>E-Mail-Versand für %n Buchungen abgeschlossen.</source>
        <translation>
            <numerusform>E-Mail-Versand für %n Buchung abgeschlossen.</numerusform>
            <numerusform>E-Mail-Versand für %n Buchungen abgeschlossen.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ICalImportDialog</name>
    <message numerus="yes">
        <source>%n Buchungen erfolgreich importiert.</source>
        <translation>
            <numerusform>%n Buchung erfolgreich importiert.</numerusform>
            <numerusform>%n Buchungen erfolgreich importiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Events gefunden</source>
        <translation>
            <numerusform>%n Event gefunden</numerusform>
            <numerusform>%n Events gefunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Dubletten</source>
        <translation>
            <numerusform>%n Dublette</numerusform>
            <numerusform>%n Dubletten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Events nicht importierbar:
%1</source>
        <translation>
            <numerusform>%n Event nicht importierbar:
%1</numerusform>
            <numerusform>%n Events nicht importierbar:
%1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GuestHistoryModel</name>
    <message numerus="yes">
        <source>Zimmer: %1, %n Nächte</source>
        <translation>
            <numerusform>Zimmer: %1, %n Nacht</numerusform>
            <numerusform>Zimmer: %1, %n Nächte</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GuestListModel</name>
    <message numerus="yes">
        <source>Geburtstag in %n Tagen (%1)</source>
        <translation>
            <numerusform>Geburtstag in %n Tag (%1)</numerusform>
            <numerusform>Geburtstag in %n Tagen (%1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Jahre</source>
        <translation>
            <numerusform>%n Jahr</numerusform>
            <numerusform>%n Jahre</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AuditLogDialog</name>
    <message numerus="yes">
        <source>%n Einträge angezeigt</source>
        <translation>
            <numerusform>%n Eintrag angezeigt</numerusform>
            <numerusform>%n Einträge angezeigt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Einträge gelöscht. Verbleibend: %1</source>
        <translation>
            <numerusform>%n Eintrag gelöscht. Verbleibend: %1</numerusform>
            <numerusform>%n Einträge gelöscht. Verbleibend: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BookingDialog</name>
    <message numerus="yes">
        <source>%n offene Leistungen vorhanden</source>
        <translation>
            <numerusform>%n offene Leistung vorhanden</numerusform>
            <numerusform>%n offene Leistungen vorhanden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 von %n Rechnungen bezahlt</source>
        <translation>
            <numerusform>%1 von %n Rechnung bezahlt</numerusform>
            <numerusform>%1 von %n Rechnungen bezahlt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PaymentReminderDialog</name>
    <message numerus="yes">
        <source>%n überfällige Rechnungen</source>
        <translation>
            <numerusform>%n überfällige Rechnung</numerusform>
            <numerusform>%n überfällige Rechnungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fällige Erinnerungen</source>
        <translation>
            <numerusform>%n fällige Erinnerung</numerusform>
            <numerusform>%n fällige Erinnerungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fällige Erinnerungen senden?</source>
        <translation>
            <numerusform>%n fällige Erinnerung senden?</numerusform>
            <numerusform>%n fällige Erinnerungen senden?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 von %n Erinnerungen wurden gespeichert.</source>
        <translation>
            <numerusform>%1 von %n Erinnerung wurde gespeichert.</numerusform>
            <numerusform>%1 von %n Erinnerungen wurden gespeichert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OpenInvoicesDialog</name>
    <message numerus="yes">
        <source>%n offene Rechnungen · Offener Betrag: %1</source>
        <translation>
            <numerusform>%n offene Rechnung · Offener Betrag: %1</numerusform>
            <numerusform>%n offene Rechnungen · Offener Betrag: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BankStatementImportDialog</name>
    <message numerus="yes">
        <source>%n Transaktionen angezeigt</source>
        <translation>
            <numerusform>%n Transaktion angezeigt</numerusform>
            <numerusform>%n Transaktionen angezeigt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Zahlungen mit einem Gesamtbetrag von %1 wurden erfolgreich übernommen.</source>
        <translation>
            <numerusform>%n Zahlung mit einem Gesamtbetrag von %1 wurde erfolgreich übernommen.</numerusform>
            <numerusform>%n Zahlungen mit einem Gesamtbetrag von %1 wurden erfolgreich übernommen.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DataStore</name>
    <message numerus="yes">
        <source>Unterkunft %n Nächte</source>
        <translation>
            <numerusform>Unterkunft %n Nacht</numerusform>
            <numerusform>Unterkunft %n Nächte</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LoadLimits</name>
    <message numerus="yes">
        <source>Die Anfrage enthält %n Einträge ohne Inhalt und wird nicht importiert.</source>
        <translation>
            <numerusform>Die Anfrage enthält %n Eintrag ohne Inhalt und wird nicht importiert.</numerusform>
            <numerusform>Die Anfrage enthält %n Einträge ohne Inhalt und wird nicht importiert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CalendarView</name>
    <message numerus="yes">
        <source>%n Tage</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tage</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReportDialog</name>
    <message numerus="yes">
        <source>%n Buchungen</source>
        <translation>
            <numerusform>%n Buchung</numerusform>
            <numerusform>%n Buchungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Übernachtungen</source>
        <translation>
            <numerusform>%n Übernachtung</numerusform>
            <numerusform>%n Übernachtungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Gäste</source>
        <translation>
            <numerusform>%n Gast</numerusform>
            <numerusform>%n Gäste</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Rechnungen</source>
        <translation>
            <numerusform>%n Rechnung</numerusform>
            <numerusform>%n Rechnungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Herkunftsbereiche</source>
        <translation>
            <numerusform>%n Herkunftsbereich</numerusform>
            <numerusform>%n Herkunftsbereiche</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Zahlungsvorgänge</source>
        <translation>
            <numerusform>%n Zahlungsvorgang</numerusform>
            <numerusform>%n Zahlungsvorgänge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AuditLogger</name>
    <message numerus="yes">
        <source>%n Tage</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tage</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Buchungen</source>
        <translation>
            <numerusform>%n Buchung</numerusform>
            <numerusform>%n Buchungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Einträge</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CloudBackupService</name>
    <message numerus="yes">
        <source>%n Sicherungen gefunden.</source>
        <translation>
            <numerusform>%n Sicherung gefunden.</numerusform>
            <numerusform>%n Sicherungen gefunden.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BookingDetailWindow</name>
    <message numerus="yes">
        <source>%n offene Leistungen vorhanden</source>
        <translation>
            <numerusform>%n offene Leistung vorhanden</numerusform>
            <numerusform>%n offene Leistungen vorhanden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 von %n Rechnungen bezahlt</source>
        <translation>
            <numerusform>%1 von %n Rechnung bezahlt</numerusform>
            <numerusform>%1 von %n Rechnungen bezahlt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InvoiceOptionsPage</name>
    <message numerus="yes">
        <source>%n Tage</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tage</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CloudBackupDialog</name>
    <message numerus="yes">
        <source>%n Sicherungen</source>
        <translation>
            <numerusform>%n Sicherung</numerusform>
            <numerusform>%n Sicherungen</numerusform>
        </translation>
    </message>
</context>
</TS>
