<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Quelmont</source>
        <translation>Quelmont</translation>
    </message>
</context>
</TS>
