<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Quelmont</source>
        <translation>Quelmont</translation>
    </message>
    <message numerus="yes">
        <source>Die ältere Datendatei %1 weicht bei %n Rechnungen ab (Zahlungen, Storno oder Bezahlt-Status).
Sollen diese Rechnungen jetzt aus der ZQDB übernommen werden?</source>
        <translation>
            <numerusform>The older data file %1 differs in %n invoice (payments, cancellation or paid state).
Take this invoice over from the ZQDB now?</numerusform>
            <numerusform>The older data file %1 differs in %n invoices (payments, cancellation or paid state).
Take these invoices over from the ZQDB now?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Rechnungen aus %1 abgeglichen.</source>
        <translation>
            <numerusform>%n invoice reconciled from %1.</numerusform>
            <numerusform>%n invoices reconciled from %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GuestWindows</name>
    <message numerus="yes">
        <source>Der Gast &apos;%1&apos; hat %n Buchungen. Trotzdem löschen?</source>
        <translation>
            <numerusform>The guest &apos;%1&apos; has %n booking. Delete anyway?</numerusform>
            <numerusform>The guest &apos;%1&apos; has %n bookings. Delete anyway?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ImportCheck</name>
    <message numerus="yes">
        <source>⚠ %n verwaiste Rechnungen (ohne Buchung)</source>
        <translation>
            <numerusform>⚠ %n orphaned invoice (without booking)</numerusform>
            <numerusform>⚠ %n orphaned invoices (without booking)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>⚠ %n Rechnungen mit Summenabweichungen</source>
        <translation>
            <numerusform>⚠ %n invoice with a deviating total</numerusform>
            <numerusform>⚠ %n invoices with deviating totals</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BulkActions</name>
    <message numerus="yes">
        <source>%n Buchungen ausgewählt</source>
        <translation>
            <numerusform>%n booking selected</numerusform>
            <numerusform>%n bookings selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Neuer Status für %n Buchungen:</source>
        <translation>
            <numerusform>New status for %n booking:</numerusform>
            <numerusform>New status for %n bookings:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Möchten Sie %n Buchungen wirklich löschen?
Dies kann nicht rückgängig gemacht werden!</source>
        <translation>
            <numerusform>Do you really want to delete %n booking?
This cannot be undone!</numerusform>
            <numerusform>Do you really want to delete %n bookings?
This cannot be undone!</numerusform>
        </translation>
    </message>
</context>
</TS>
