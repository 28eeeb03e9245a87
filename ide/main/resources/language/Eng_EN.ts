<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Projcet</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>Open Projcet</source>
        <translation>Open Project</translation>
    </message>
    <message>
        <source>Save Projcet</source>
        <translation>Save Project</translation>
    </message>
    <message>
        <source>Save As Projcet</source>
        <translation>Save As Project</translation>
    </message>
    <message>
        <source>Projcet Frame</source>
        <translation>Project Frame</translation>
    </message>
    <message>
        <source>Break manger </source>
        <translation>Break Manager</translation>
    </message>
</context>
<context>
    <name>FunTabForm</name>
    <message>
        <source>Gernaral</source>
        <translation>General</translation>
    </message>
</context>
<context>
    <name>PLC_Project</name>
    <message>
        <source>Delele</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>VarTreeModel</name>
    <message>
        <source>Discription</source>
        <translation>Description</translation>
    </message>
</context>
<context>
    <name>VarMonitor</name>
    <message>
        <source>Modfiy</source>
        <translation>Modify</translation>
    </message>
</context>
<context>
    <name>FBVarMonitorForm</name>
    <message>
        <source>Modfiy</source>
        <translation>Modify</translation>
    </message>
</context>
<context>
    <name>LDScene</name>
    <message>
        <source>The first column cannot be inserted funciton instruction</source>
        <translation>A function instruction cannot be inserted in the first column</translation>
    </message>
    <message>
        <source>Network is not NULL are you sure delete it?</source>
        <translation>The network is not empty. Are you sure you want to delete it?</translation>
    </message>
</context>
<context>
    <name>AddsubfunDialog</name>
    <message>
        <source>Retrun</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Create new funtion</source>
        <translation>Create new function</translation>
    </message>
    <message>
        <source>Modify funtion</source>
        <translation>Modify function</translation>
    </message>
</context>
<context>
    <name>Global_Param</name>
    <message>
        <source>Genaral</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Rect wight</source>
        <translation>Rect width</translation>
    </message>
    <message>
        <source>Rect hight</source>
        <translation>Rect height</translation>
    </message>
    <message>
        <source>Middle wight</source>
        <translation>Middle width</translation>
    </message>
    <message>
        <source>Middle hight</source>
        <translation>Middle height</translation>
    </message>
    <message>
        <source>Border wight</source>
        <translation>Border width</translation>
    </message>
    <message>
        <source>FB Rect hight</source>
        <translation>FB Rect height</translation>
    </message>
</context>
<context>
    <name>addPLCDialog</name>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
</context>
</TS>
