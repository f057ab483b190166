<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Quelmont</source>
        <translation>Quelmont</translation>
    </message>
    <message numerus="yes">
        <source>Die ältere Datendatei %1 weicht bei %n Rechnungen ab (Zahlungen, Storno oder Bezahlt-Status).
Sollen diese Rechnungen jetzt aus der ZQDB übernommen werden?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Rechnungen aus %1 abgeglichen.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GuestWindows</name>
    <message numerus="yes">
        <source>Der Gast &apos;%1&apos; hat %n Buchungen. Trotzdem löschen?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ImportCheck</name>
    <message numerus="yes">
        <source>⚠ %n verwaiste Rechnungen (ohne Buchung)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>⚠ %n Rechnungen mit Summenabweichungen</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BulkActions</name>
    <message numerus="yes">
        <source>%n Buchungen ausgewählt</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Neuer Status für %n Buchungen:</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Möchten Sie %n Buchungen wirklich löschen?
Dies kann nicht rückgängig gemacht werden!</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
</TS>
