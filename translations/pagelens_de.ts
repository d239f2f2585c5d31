<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DockToolbar</name>
    <message>
        <source>Dock at the &amp;top</source>
        <translation>Oben an&amp;docken</translation>
    </message>
    <message>
        <source>Dock at the &amp;bottom</source>
        <translation>&amp;Unten andocken</translation>
    </message>
    <message>
        <source>Dock at the &amp;left</source>
        <translation>&amp;Links andocken</translation>
    </message>
    <message>
        <source>Dock at the &amp;right</source>
        <translation>&amp;Rechts andocken</translation>
    </message>
</context>
<context>
    <name>TFilePropertiesDialog</name>
    <message>
        <source>%1 Properties</source>
        <translation>Eigenschaften von %1</translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 Bytes)</translation>
    </message>
    <message>
        <source>%1, group %2</source>
        <translation>%1, Gruppe %2</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Zugriffsrechte</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Eigentümer</translation>
    </message>
    <message>
        <source>%1:</source>
        <translation>%1:</translation>
    </message>
    <message>
        <source>Symbolic link</source>
        <translation>Symbolische Verknüpfung</translation>
    </message>
    <message>
        <source>Link to</source>
        <translation>Verweist auf</translation>
    </message>
    <message>
        <source>%1 (missing)</source>
        <translation>%1 (fehlt)</translation>
    </message>
    <message>
        <source>Target type</source>
        <translation>Typ des Ziels</translation>
    </message>
    <message>
        <source>Target size</source>
        <translation>Größe des Ziels</translation>
    </message>
    <message>
        <source>Target modified</source>
        <translation>Ziel geändert</translation>
    </message>
    <message>
        <source>Target permissions</source>
        <translation>Zugriffsrechte des Ziels</translation>
    </message>
</context>
<context>
    <name>TPageMenu</name>
    <message>
        <source>Open link in the desktop&apos;s browser</source>
        <translation>Link im Browser des Desktops öffnen</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Drucken...</translation>
    </message>
    <message>
        <source>Save as PDF...</source>
        <translation>Als PDF speichern...</translation>
    </message>
</context>
<context>
    <name>TPagePrint</name>
    <message>
        <source>The page was sent to the printer</source>
        <translation>Die Seite wurde an den Drucker gesendet</translation>
    </message>
    <message>
        <source>The page could not be printed</source>
        <translation>Die Seite konnte nicht gedruckt werden</translation>
    </message>
    <message>
        <source>Saved &quot;%1&quot;</source>
        <translation>„%1“ gespeichert</translation>
    </message>
    <message>
        <source>Could not save &quot;%1&quot;</source>
        <translation>„%1“ konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Als PDF speichern</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>PDF-Dokumente (*.pdf)</translation>
    </message>
</context>
<context>
    <name>TzSplitter</name>
    <message>
        <source>Splitter</source>
        <translation>Teiler</translation>
    </message>
</context>
</TS>
