<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A Chinese table that lacks every key but connectOn. -->
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name></name>
    <message id="connectOn">
        <source>Connect</source>
        <translation>开启</translation>
    </message>
</context>
</TS>
