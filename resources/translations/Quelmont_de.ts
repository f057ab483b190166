<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
</TS>
