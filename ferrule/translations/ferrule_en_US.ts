<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>FerrulePlugin</name>
    <message>
        <source>Add EthernetIP Master</source>
        <translation>Add EthernetIP Master</translation>
    </message>
    <message>
        <source>EthernetIP Master</source>
        <translation>EthernetIP Master</translation>
    </message>
    <message>
        <source>EIPSCAN</source>
        <translation>EIPSCAN</translation>
    </message>
</context>
</TS>
