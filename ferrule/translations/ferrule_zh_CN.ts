<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>FerrulePlugin</name>
    <message>
        <source>Add EthernetIP Master</source>
        <translation>添加EthernetIP主站</translation>
    </message>
    <message>
        <source>EthernetIP Master</source>
        <translation>EthernetIP主站</translation>
    </message>
    <message>
        <source>EIPSCAN</source>
        <translation>EIPSCAN</translation>
    </message>
</context>
</TS>
