<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DesktopOpen</name>
    <message>
        <source>the desktop&apos;s opener did not accept the address</source>
        <translation>der Öffner des Desktops hat die Adresse nicht angenommen</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>no program of the desktop opens it</source>
        <translation>kein Programm des Desktops öffnet sie</translation>
    </message>
    <message>
        <source>the desktop&apos;s program could not open it</source>
        <translation>das Programm des Desktops konnte sie nicht öffnen</translation>
    </message>
    <message>
        <source>the desktop&apos;s opener failed (exit code %1)</source>
        <translation>der Öffner des Desktops ist gescheitert (Exit-Code %1)</translation>
    </message>
    <message>
        <source>xdg-open is not installed</source>
        <translation>xdg-open ist nicht installiert</translation>
    </message>
    <message>
        <source>the desktop&apos;s opener could not be started: %1</source>
        <translation>der Öffner des Desktops konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>the desktop&apos;s opener ended abnormally</source>
        <translation>der Öffner des Desktops wurde unerwartet beendet</translation>
    </message>
    <message>
        <source>&quot;%1&quot; opened with the desktop&apos;s program for its type</source>
        <translation>„%1“ mit dem Programm des Desktops für diesen Typ geöffnet</translation>
    </message>
    <message>
        <source>Could not open &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht geöffnet werden: %2</translation>
    </message>
</context>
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
    <name>TAboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Pagelens icon</source>
        <translation>Pagelens-Symbol</translation>
    </message>
    <message>
        <source>A viewer for local web documents, with a file browser beside it.</source>
        <translation>Ein Betrachter für lokale Web-Dokumente, mit einem Dateibrowser daneben.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Pagelens %1</source>
        <translation>Pagelens %1</translation>
    </message>
</context>
<context>
    <name>TBmCfgForm</name>
    <message>
        <source>Configure bookmarks</source>
        <translation>Lesezeichen konfigurieren</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move bookmark up</source>
        <translation>Lesezeichen nach oben verschieben</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>Move bookmark down</source>
        <translation>Lesezeichen nach unten verschieben</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete bookmark</source>
        <translation>Lesezeichen löschen</translation>
    </message>
</context>
<context>
    <name>TBookmarkCommands</name>
    <message>
        <source>Add folder bookmark</source>
        <translation>Lesezeichen für den Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Add file bookmark</source>
        <translation>Lesezeichen für die Datei hinzufügen</translation>
    </message>
    <message>
        <source>Configure...</source>
        <translation>Konfigurieren...</translation>
    </message>
    <message>
        <source>Folder or file not found!</source>
        <translation>Ordner oder Datei nicht gefunden!</translation>
    </message>
</context>
<context>
    <name>TBrowserPane</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
</context>
<context>
    <name>TDesktopEntry</name>
    <message>
        <source>&apos;%1&apos; has no valid command line.</source>
        <translation>&apos;%1&apos; hat keine gültige Befehlszeile.</translation>
    </message>
    <message>
        <source>Cannot start &apos;%1&apos;.</source>
        <translation>&apos;%1&apos; kann nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The program &apos;%1&apos; is not installed.</source>
        <translation>Das Programm &apos;%1&apos; ist nicht installiert.</translation>
    </message>
</context>
<context>
    <name>TFileActions</name>
    <message>
        <source>&amp;Copy to</source>
        <translation>&amp;Kopieren nach</translation>
    </message>
    <message>
        <source>Mo&amp;ve to</source>
        <translation>&amp;Verschieben nach</translation>
    </message>
    <message>
        <source>Re&amp;name...</source>
        <translation>&amp;Umbenennen...</translation>
    </message>
    <message>
        <source>&amp;Delete...</source>
        <translation>&amp;Löschen...</translation>
    </message>
    <message>
        <source>Copy &amp;path</source>
        <translation>&amp;Pfad kopieren</translation>
    </message>
    <message>
        <source>&amp;Run With</source>
        <translation>Ausführen &amp;mit</translation>
    </message>
    <message>
        <source>R&amp;efresh directory</source>
        <translation>Ordner &amp;aktualisieren</translation>
    </message>
    <message>
        <source>De&amp;tails</source>
        <translation>De&amp;tails</translation>
    </message>
    <message>
        <source>&amp;Arrange Icons</source>
        <translation>Symbole an&amp;ordnen</translation>
    </message>
    <message>
        <source>by &amp;Name</source>
        <translation>nach &amp;Name</translation>
    </message>
    <message>
        <source>by &amp;Size</source>
        <translation>nach &amp;Größe</translation>
    </message>
    <message>
        <source>by &amp;Type</source>
        <translation>nach &amp;Typ</translation>
    </message>
    <message>
        <source>by &amp;Date</source>
        <translation>nach &amp;Datum</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>&amp;Configure Bookmarks...</source>
        <translation>Lesezeichen &amp;konfigurieren...</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid file name.</source>
        <translation>&apos;%1&apos; ist kein gültiger Dateiname.</translation>
    </message>
    <message>
        <source>Copy %1 as:</source>
        <translation>%1 kopieren als:</translation>
    </message>
    <message>
        <source>Move %1 as:</source>
        <translation>%1 verschieben als:</translation>
    </message>
    <message>
        <source>Enter new name for:</source>
        <translation>Neuer Name für:</translation>
    </message>
    <message>
        <source>Select folder you want copy file %1 to:</source>
        <translation>Wählen Sie den Ordner, in den die Datei %1 kopiert werden soll:</translation>
    </message>
    <message>
        <source>Select folder you want move file %1 to:</source>
        <translation>Wählen Sie den Ordner, in den die Datei %1 verschoben werden soll:</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>Datei umbenennen</translation>
    </message>
</context>
<context>
    <name>TFileCopy</name>
    <message>
        <source> and %1 more</source>
        <translation> und %1 weitere</translation>
    </message>
    <message>
        <source>those of &apos;%1&apos; (%2)</source>
        <translation>die von &apos;%1&apos; (%2)</translation>
    </message>
    <message>
        <source>%1 of &apos;%2&apos; (%3)</source>
        <translation>%1 von &apos;%2&apos; (%3)</translation>
    </message>
    <message>
        <source>the owner of &apos;%1&apos; (%2)</source>
        <translation>der Eigentümer von &apos;%1&apos; (%2)</translation>
    </message>
    <message>
        <source>the permissions of &apos;%1&apos; (%2)</source>
        <translation>die Zugriffsrechte von &apos;%1&apos; (%2)</translation>
    </message>
    <message>
        <source>the times of &apos;%1&apos; (%2)</source>
        <translation>die Zeitstempel von &apos;%1&apos; (%2)</translation>
    </message>
    <message>
        <source>Not copied: %1.</source>
        <translation>Nicht kopiert: %1.</translation>
    </message>
    <message>
        <source>The volume of &apos;%1&apos; cannot hold extended attributes: those of %2 item(s) were not kept.</source>
        <translation>Der Datenträger von &apos;%1&apos; kann keine erweiterten Attribute speichern: Die von %2 Element(en) wurden nicht erhalten.</translation>
    </message>
    <message>
        <source>Extended attributes not kept: %1.</source>
        <translation>Erweiterte Attribute nicht erhalten: %1.</translation>
    </message>
    <message>
        <source>Not kept: %1.</source>
        <translation>Nicht erhalten: %1.</translation>
    </message>
</context>
<context>
    <name>TFileListModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
</context>
<context>
    <name>TFileOperation</name>
    <message>
        <source>copy</source>
        <translation>kopieren</translation>
    </message>
    <message>
        <source>move</source>
        <translation>verschieben</translation>
    </message>
    <message>
        <source>rename</source>
        <translation>umbenennen</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>löschen</translation>
    </message>
    <message>
        <source>Cannot %1: no file was given.</source>
        <translation>Nichts zu %1: Es wurde keine Datei angegeben.</translation>
    </message>
    <message>
        <source>Cannot %1 &apos;%2&apos;: it is not a full path.</source>
        <translation>&apos;%2&apos; lässt sich nicht %1: Es ist kein vollständiger Pfad.</translation>
    </message>
    <message>
        <source>Cannot %1 &apos;%2&apos; to &apos;%3&apos;: %4.</source>
        <translation>&apos;%2&apos; lässt sich nicht nach &apos;%3&apos; %1: %4.</translation>
    </message>
    <message>
        <source>Cannot %1 &apos;/&apos;.</source>
        <translation>&apos;/&apos; lässt sich nicht %1.</translation>
    </message>
    <message>
        <source>Cannot %1: %2 files were given for %3 destinations.</source>
        <translation>Es lässt sich nichts %1: %2 Dateien wurden für %3 Ziele angegeben.</translation>
    </message>
    <message>
        <source>Cannot %1 to &apos;%2&apos;: %3.</source>
        <translation>Nach &apos;%2&apos; lässt sich nichts %1: %3.</translation>
    </message>
    <message>
        <source>Cannot create the folder &apos;%1&apos;: %2.</source>
        <translation>Der Ordner &apos;%1&apos; kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>Cannot %1 &apos;%2&apos;: %3.</source>
        <translation>&apos;%2&apos; lässt sich nicht %1: %3.</translation>
    </message>
    <message>
        <source>Cannot %1 &apos;%2&apos; into itself.</source>
        <translation>&apos;%2&apos; lässt sich nicht in sich selbst %1.</translation>
    </message>
    <message>
        <source>Cannot %1 &apos;%2&apos; to &apos;%3&apos;: they are the same file.</source>
        <translation>&apos;%2&apos; lässt sich nicht nach &apos;%3&apos; %1: Es ist dieselbe Datei.</translation>
    </message>
    <message>
        <source>Cannot %1 &apos;%2&apos;: no free name in &apos;%3&apos;.</source>
        <translation>&apos;%2&apos; lässt sich nicht %1: In &apos;%3&apos; ist kein Name mehr frei.</translation>
    </message>
    <message>
        <source>Cannot %1 &apos;%2&apos; to &apos;%3&apos;: a folder of that name exists and is never replaced.</source>
        <translation>&apos;%2&apos; lässt sich nicht nach &apos;%3&apos; %1: Ein Ordner dieses Namens existiert, und Ordner werden nie ersetzt.</translation>
    </message>
    <message>
        <source>Copying</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Cannot %1 &apos;%2&apos; to &apos;%3&apos;: %4: %5.</source>
        <translation>&apos;%2&apos; lässt sich nicht nach &apos;%3&apos; %1: %4: %5.</translation>
    </message>
    <message>
        <source>%1Kept, because they hold files this %2 did not make: %3.</source>
        <translation>%1Behalten, weil sie Dateien enthalten, die dieser Vorgang (%2) nicht angelegt hat: %3.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; was %2 to &apos;%3&apos;, but not all of it:
%4</source>
        <translation>&apos;%1&apos; wurde nach &apos;%3&apos; %2, aber nicht vollständig:
%4</translation>
    </message>
    <message>
        <source>moved</source>
        <translation>verschoben</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>kopiert</translation>
    </message>
    <message>
        <source>Cannot move &apos;%1&apos;: the source could not be deleted: %2: %3.</source>
        <translation>&apos;%1&apos; lässt sich nicht verschieben: Die Quelle konnte nicht gelöscht werden: %2: %3.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; was moved to &apos;%2&apos;, but these stay where they were, because they were not copied or changed during the move: %3.</source>
        <translation>&apos;%1&apos; wurde nach &apos;%2&apos; verschoben, aber diese bleiben, wo sie waren, weil sie nicht kopiert oder während des Verschiebens geändert wurden: %3.</translation>
    </message>
    <message>
        <source>Cannot delete &apos;%1&apos;: %2.</source>
        <translation>&apos;%1&apos; kann nicht gelöscht werden: %2.</translation>
    </message>
    <message>
        <source>Cannot delete &apos;%1&apos;: %2: %3.</source>
        <translation>&apos;%1&apos; kann nicht gelöscht werden: %2: %3.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; already exists (%2 bytes, modified %3).

Do you want to replace it with &apos;%4&apos; (%5 bytes, modified %6)?</source>
        <translation>&apos;%1&apos; existiert bereits (%2 Bytes, geändert %3).

Möchten Sie es durch &apos;%4&apos; (%5 Bytes, geändert %6) ersetzen?</translation>
    </message>
    <message>
        <source>The folder &apos;%1&apos; does not exist.

Do you want to create it?</source>
        <translation>Der Ordner &apos;%1&apos; existiert nicht.

Möchten Sie ihn anlegen?</translation>
    </message>
    <message>
        <source>Are you sure you want to move &apos;%1&apos; to the trash?</source>
        <translation>Möchten Sie &apos;%1&apos; wirklich in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete &apos;%1&apos; permanently?</source>
        <translation>Möchten Sie &apos;%1&apos; wirklich endgültig löschen?</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be moved to the trash: %2

Do you want to delete it permanently?</source>
        <translation>&apos;%1&apos; kann nicht in den Papierkorb verschoben werden: %2

Möchten Sie es endgültig löschen?</translation>
    </message>
    <message>
        <source>Copying &apos;%1&apos;</source>
        <translation>&apos;%1&apos; wird kopiert</translation>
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
    <message>
        <source>No programs for this type</source>
        <translation>Keine Programme für diesen Typ</translation>
    </message>
    <message>
        <source>Show in file manager</source>
        <translation>In der Dateiverwaltung zeigen</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Suchen nach:</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cannot find &quot;%1&quot;</source>
        <translation>„%1“ nicht gefunden</translation>
    </message>
    <message>
        <source>1 match</source>
        <translation>1 Treffer</translation>
    </message>
    <message>
        <source>Match %1 of %2</source>
        <translation>Treffer %1 von %2</translation>
    </message>
</context>
<context>
    <name>THelpForm</name>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is a folder, not a settings file</source>
        <translation>%1 ist ein Ordner, keine Einstellungsdatei</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MB: too large for a settings file</source>
        <translation>%1 ist größer als %2 MB: zu groß für eine Einstellungsdatei</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>TKeyTable</name>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>This screen</source>
        <translation>Diese Übersicht</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message>
        <source>Next panel</source>
        <translation>Nächster Bereich</translation>
    </message>
    <message>
        <source>F10</source>
        <translation>F10</translation>
    </message>
    <message>
        <source>Bookmarks menu</source>
        <translation>Lesezeichenmenü</translation>
    </message>
    <message>
        <source>Alt  - Left Arrow</source>
        <translation>Alt  - Pfeil links</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Alt  - Right  Arrow</source>
        <translation>Alt  - Pfeil  rechts</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Ctrl - Q</source>
        <translation>Strg - Q</translation>
    </message>
    <message>
        <source>Activate File browser panel</source>
        <translation>Dateibrowser aktivieren</translation>
    </message>
    <message>
        <source>Ctrl - A</source>
        <translation>Strg - A</translation>
    </message>
    <message>
        <source>Activate Web browser panel</source>
        <translation>Webbrowser aktivieren</translation>
    </message>
    <message>
        <source>Ctrl - W</source>
        <translation>Strg - W</translation>
    </message>
    <message>
        <source>File browser on/off</source>
        <translation>Dateibrowser ein/aus</translation>
    </message>
    <message>
        <source>Ctrl - D</source>
        <translation>Strg - D</translation>
    </message>
    <message>
        <source>Find in files</source>
        <translation>In Dateien suchen</translation>
    </message>
    <message>
        <source>Ctrl - F</source>
        <translation>Strg - F</translation>
    </message>
    <message>
        <source>Find </source>
        <translation>Suchen </translation>
    </message>
    <message>
        <source>Ctrl - O</source>
        <translation>Strg - O</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Ctrl - B</source>
        <translation>Strg - B</translation>
    </message>
    <message>
        <source>Configure bookmarks</source>
        <translation>Lesezeichen konfigurieren</translation>
    </message>
    <message>
        <source>Ctrl - M</source>
        <translation>Strg - M</translation>
    </message>
    <message>
        <source>Bookmark panel on/off</source>
        <translation>Lesezeichenleiste ein/aus</translation>
    </message>
    <message>
        <source>Ctrl - ]</source>
        <translation>Strg - ]</translation>
    </message>
    <message>
        <source>Increase font</source>
        <translation>Schrift vergrößern</translation>
    </message>
    <message>
        <source>Ctrl - [</source>
        <translation>Strg - [</translation>
    </message>
    <message>
        <source>Decrease font</source>
        <translation>Schrift verkleinern</translation>
    </message>
    <message>
        <source>Ctrl - C/Ctrl - Ins</source>
        <translation>Strg - C/Strg - Einfg</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Ctrl - F1</source>
        <translation>Strg - F1</translation>
    </message>
    <message>
        <source>Show About box</source>
        <translation>Info-Fenster zeigen</translation>
    </message>
    <message>
        <source>Alt  - F5</source>
        <translation>Alt  - F5</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Ctrl - Shift - S</source>
        <translation>Strg - Umschalt - S</translation>
    </message>
    <message>
        <source>Synchronize panels on/off</source>
        <translation>Bereiche synchronisieren ein/aus</translation>
    </message>
    <message>
        <source>Ctrl - +</source>
        <translation>Strg - +</translation>
    </message>
    <message>
        <source>Ctrl - -</source>
        <translation>Strg - -</translation>
    </message>
    <message>
        <source>Ctrl - 0</source>
        <translation>Strg - 0</translation>
    </message>
    <message>
        <source>Normal font size</source>
        <translation>Normale Schriftgröße</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>Find next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>Shift - F3</source>
        <translation>Umschalt - F3</translation>
    </message>
    <message>
        <source>Find previous</source>
        <translation>Rückwärts suchen</translation>
    </message>
    <message>
        <source>Ctrl - L</source>
        <translation>Strg - L</translation>
    </message>
    <message>
        <source>Location of the document</source>
        <translation>Adresse des Dokuments</translation>
    </message>
    <message>
        <source>Ctrl - P</source>
        <translation>Strg - P</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Ctrl - Shift - P</source>
        <translation>Strg - Umschalt - P</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Als PDF speichern</translation>
    </message>
</context>
<context>
    <name>TLinkHandler</name>
    <message>
        <source>Could not start the mail program: %1</source>
        <translation>Das E-Mail-Programm konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>Could not dial: %1</source>
        <translation>Anruf nicht möglich: %1</translation>
    </message>
</context>
<context>
    <name>TLocalSchemeHandler</name>
    <message>
        <source>%1 cannot be shown</source>
        <translation>%1 kann nicht angezeigt werden</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>It is not a file that can be read.</source>
        <translation>Es ist keine lesbare Datei.</translation>
    </message>
    <message>
        <source>It could not be read.</source>
        <translation>Sie konnte nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>TLocationBar</name>
    <message>
        <source>&amp;Location:</source>
        <translation>&amp;Adresse:</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Adresse</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>&apos;%1&apos; does not answer: the list shows what has been read so far.</source>
        <translation>&apos;%1&apos; antwortet nicht: Die Liste zeigt, was bisher gelesen wurde.</translation>
    </message>
    <message>
        <source>File list</source>
        <translation>Dateiliste</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>File browser width</source>
        <translation>Breite des Dateibrowsers</translation>
    </message>
    <message>
        <source>Folder panel height</source>
        <translation>Höhe der Ordnerliste</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>File browser on/off</source>
        <translation>Dateibrowser ein/aus</translation>
    </message>
    <message>
        <source>Synchronize panels on/off</source>
        <translation>Bereiche synchronisieren ein/aus</translation>
    </message>
    <message>
        <source>Bookmark panel on/off</source>
        <translation>Lesezeichenleiste ein/aus</translation>
    </message>
    <message>
        <source>Find in Files</source>
        <translation>In Dateien suchen</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>About Pagelens</source>
        <translation>Über Pagelens</translation>
    </message>
    <message>
        <source>%1
Pagelens starts with its default settings.</source>
        <translation>%1
Pagelens startet mit den Standardeinstellungen.</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot find the file &quot;%1&quot;</source>
        <translation>Die Datei „%1“ wurde nicht gefunden</translation>
    </message>
</context>
<context>
    <name>TMessageForm</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>No to all</source>
        <translation>Nein zu allen</translation>
    </message>
    <message>
        <source>Yes to all</source>
        <translation>Ja zu allen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
</context>
<context>
    <name>TOptionsForm</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Options pages</source>
        <translation>Seiten der Optionen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>O&amp;ffline mode</source>
        <translation>O&amp;ffline-Modus</translation>
    </message>
    <message>
        <source>&amp;Silent mode</source>
        <translation>&amp;Stiller Modus</translation>
    </message>
    <message>
        <source>Close program when &amp;Escape pressed</source>
        <translation>Programm mit &amp;Esc beenden</translation>
    </message>
    <message>
        <source>S&amp;how hidden/system files/folders</source>
        <translation>&amp;Versteckte und Systemdateien/-ordner anzeigen</translation>
    </message>
    <message>
        <source>&amp;Refresh when document changed in external program</source>
        <translation>&amp;Aktualisieren, wenn ein anderes Programm das Dokument ändert</translation>
    </message>
    <message>
        <source>File &amp;types:</source>
        <translation>Datei&amp;typen:</translation>
    </message>
    <message>
        <source>File types</source>
        <translation>Dateitypen</translation>
    </message>
    <message>
        <source>Forget what sites stored</source>
        <translation>Von Websites Gespeichertes vergessen</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Execute &amp;local files with extensions:</source>
        <translation>&amp;Lokale Dateien mit diesen Endungen ausführen:</translation>
    </message>
    <message>
        <source>Extensions of local files to execute</source>
        <translation>Endungen auszuführender lokaler Dateien</translation>
    </message>
    <message>
        <source>&amp;Mail:</source>
        <translation>&amp;E-Mail:</translation>
    </message>
    <message>
        <source>Mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Enable &amp;phone links (i.e. phone://number)</source>
        <translation>&amp;Telefon-Links erlauben (z. B. phone://nummer)</translation>
    </message>
    <message>
        <source>Associations</source>
        <translation>Zuordnungen</translation>
    </message>
    <message>
        <source>&amp;Mark All</source>
        <translation>Alle &amp;markieren</translation>
    </message>
    <message>
        <source>&amp;Unmark All</source>
        <translation>Alle &amp;abwählen</translation>
    </message>
    <message>
        <source>Here you can associate certain web files types with Pagelens.
Then you can open files of associated types with Pagelens by double-clicking them in your file manager.</source>
        <translation>Hier können Sie bestimmte Web-Dateitypen Pagelens zuordnen.
Dann öffnen Sie Dateien der zugeordneten Typen mit Pagelens per Doppelklick in Ihrer Dateiverwaltung.</translation>
    </message>
    <message>
        <source>Programs</source>
        <translation>Programme</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Command line</source>
        <translation>Befehlszeile</translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation>&amp;Hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Bearbeiten...</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>De&amp;lete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Here you can define programs you use for file manipulation etc.  These programs appear in &apos;Run With&apos; pop-up menu.</source>
        <translation>Hier können Sie Programme festlegen, mit denen Sie Dateien bearbeiten usw.  Diese Programme erscheinen im Kontextmenü &apos;Ausführen mit&apos;.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
</context>
<context>
    <name>TPageDownloads</name>
    <message>
        <source>Web page, HTML only (*.htm *.html)</source>
        <translation>Webseite, nur HTML (*.htm *.html)</translation>
    </message>
    <message>
        <source>Web page, complete (*.htm *.html)</source>
        <translation>Webseite, vollständig (*.htm *.html)</translation>
    </message>
    <message>
        <source>Web archive, single file (*.mht *.mhtml)</source>
        <translation>Webarchiv, eine Datei (*.mht *.mhtml)</translation>
    </message>
    <message>
        <source>Save Page</source>
        <translation>Seite speichern</translation>
    </message>
    <message>
        <source>Could not save &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Saved &quot;%1&quot;</source>
        <translation>„%1“ gespeichert</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>The page&apos;s download of &quot;%1&quot; was refused</source>
        <translation>Der Download von „%1“ durch die Seite wurde abgelehnt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not opened: it is a program, and the options do not let links run it</source>
        <translation>„%1“ wurde nicht geöffnet: Es ist ein Programm, und die Optionen erlauben Links nicht, es auszuführen</translation>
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
    <name>TPageSourceWindow</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is too large to show its source</source>
        <translation>%1 ist zu groß, um den Quelltext zu zeigen</translation>
    </message>
    <message>
        <source>Source of %1</source>
        <translation>Quelltext von %1</translation>
    </message>
    <message>
        <source>Page source</source>
        <translation>Quelltext der Seite</translation>
    </message>
</context>
<context>
    <name>TPanelSync</name>
    <message>
        <source>&apos;%1&apos; cannot be shown: its name is not valid UTF-8. Rename it to view it.</source>
        <translation>&apos;%1&apos; kann nicht angezeigt werden: Der Name ist kein gültiges UTF-8. Benennen Sie die Datei um, um sie anzusehen.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be shown: the name of its folder &apos;%2&apos; is not valid UTF-8.</source>
        <translation>&apos;%1&apos; kann nicht angezeigt werden: Der Name des Ordners &apos;%2&apos; ist kein gültiges UTF-8.</translation>
    </message>
</context>
<context>
    <name>TPicture</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>Die Datei ist leer</translation>
    </message>
    <message>
        <source>Not a valid SVG picture</source>
        <translation>Kein gültiges SVG-Bild</translation>
    </message>
</context>
<context>
    <name>TProgDataForm</name>
    <message>
        <source>No program is given.</source>
        <translation>Es ist kein Programm angegeben.</translation>
    </message>
    <message>
        <source>Cannot start %1:
%2</source>
        <translation>%1 kann nicht gestartet werden:
%2</translation>
    </message>
    <message>
        <source>&amp;Name in menu:</source>
        <translation>&amp;Name im Menü:</translation>
    </message>
    <message>
        <source>Name in menu</source>
        <translation>Name im Menü</translation>
    </message>
    <message>
        <source>&amp;Command line:</source>
        <translation>&amp;Befehlszeile:</translation>
    </message>
    <message>
        <source>Command line</source>
        <translation>Befehlszeile</translation>
    </message>
    <message>
        <source>Browse for a program</source>
        <translation>Programm suchen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Program files (*)</source>
        <translation>Programmdateien (*)</translation>
    </message>
</context>
<context>
    <name>TRegAssoc</name>
    <message>
        <source>File types cannot be associated with Pagelens at &quot;%1&quot;: file managers cannot start a program whose path holds a blank, a &quot;%&quot; or one of these characters: &quot; &apos; \ &lt; &gt; ~ | &amp; ; $ * ? # ( ) ` [ ]. Move Pagelens to a folder whose path has none of them, or install it.</source>
        <translation>Dateitypen können Pagelens unter „%1“ nicht zugeordnet werden: Dateiverwaltungen können kein Programm starten, dessen Pfad ein Leerzeichen, ein „%“ oder eines dieser Zeichen enthält: &quot; &apos; \ &lt; &gt; ~ | &amp; ; $ * ? # ( ) ` [ ]. Verschieben Sie Pagelens in einen Ordner, dessen Pfad keines davon enthält, oder installieren Sie es.</translation>
    </message>
</context>
<context>
    <name>TRunWithMenu</name>
    <message>
        <source>&amp;Run With</source>
        <translation>Ausführen &amp;mit</translation>
    </message>
    <message>
        <source>&amp;Associated program</source>
        <translation>&amp;Zugeordnetes Programm</translation>
    </message>
    <message>
        <source>&amp;Configure programs...</source>
        <translation>Programme &amp;konfigurieren...</translation>
    </message>
</context>
<context>
    <name>TRxFolderMonitor</name>
    <message>
        <source>Cannot watch %1: %2</source>
        <translation>%1 kann nicht überwacht werden: %2</translation>
    </message>
</context>
<context>
    <name>TSearchForm</name>
    <message>
        <source>Find Files</source>
        <translation>Dateien suchen</translation>
    </message>
    <message>
        <source>Search parameters</source>
        <translation>Suchkriterien</translation>
    </message>
    <message>
        <source>Search &amp;for:</source>
        <translation>Suchen &amp;nach:</translation>
    </message>
    <message>
        <source>Search for:</source>
        <translation>Suchen nach:</translation>
    </message>
    <message>
        <source>Search for</source>
        <translation>Suchen nach</translation>
    </message>
    <message>
        <source>Current mask, Ctrl+Click - Spec. mask</source>
        <translation>Aktuelle Maske, Strg+Klick - besondere Maske</translation>
    </message>
    <message>
        <source>Search &amp;in:</source>
        <translation>Suchen &amp;in:</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Suchen in:</translation>
    </message>
    <message>
        <source>Search in</source>
        <translation>Suchen in</translation>
    </message>
    <message>
        <source>Browse folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Current folder, Ctrl+Click - Current drive</source>
        <translation>Aktueller Ordner, Strg+Klick - aktuelles Laufwerk</translation>
    </message>
    <message>
        <source>Find &amp;text:</source>
        <translation>&amp;Text suchen:</translation>
    </message>
    <message>
        <source>Find text</source>
        <translation>Text suchen</translation>
    </message>
    <message>
        <source>Text to find</source>
        <translation>Zu suchender Text</translation>
    </message>
    <message>
        <source>Cas&amp;e sensitive</source>
        <translation>&amp;Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>&amp;Whole words only</source>
        <translation>Nur ganze &amp;Wörter</translation>
    </message>
    <message>
        <source>Whole words only</source>
        <translation>Nur ganze Wörter</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>Suchergebnisse</translation>
    </message>
    <message>
        <source>Search res&amp;ults:</source>
        <translation>Such&amp;ergebnisse:</translation>
    </message>
    <message>
        <source>Search results:</source>
        <translation>Suchergebnisse:</translation>
    </message>
    <message>
        <source>Go to file</source>
        <translation>Zur Datei</translation>
    </message>
    <message>
        <source>Go to folder</source>
        <translation>Zum Ordner</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source> %1 files found</source>
        <translation> %1 Dateien gefunden</translation>
    </message>
    <message>
        <source> %1 (%2 files searched, %3 found)</source>
        <translation> %1 (%2 Dateien durchsucht, %3 gefunden)</translation>
    </message>
    <message>
        <source>Search status</source>
        <translation>Suchstatus</translation>
    </message>
    <message>
        <source>Select the folder you want to search.</source>
        <translation>Wählen Sie den Ordner, der durchsucht werden soll.</translation>
    </message>
</context>
<context>
    <name>TTrash</name>
    <message>
        <source>The trash folder &apos;%1&apos; cannot be made: %2.</source>
        <translation>Der Papierkorb-Ordner &apos;%1&apos; kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a trash folder of this user.</source>
        <translation>&apos;%1&apos; ist kein Papierkorb-Ordner dieses Benutzers.</translation>
    </message>
    <message>
        <source>The trash entry &apos;%1&apos; cannot be written: %2.</source>
        <translation>Der Papierkorb-Eintrag &apos;%1&apos; kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>It cannot be moved into &apos;%1&apos;: %2.</source>
        <translation>Es kann nicht nach &apos;%1&apos; verschoben werden: %2.</translation>
    </message>
    <message>
        <source>The trash &apos;%1&apos; has no free name for it.</source>
        <translation>Im Papierkorb &apos;%1&apos; ist kein Name dafür frei.</translation>
    </message>
    <message>
        <source>It is not the full path of a file.</source>
        <translation>Es ist nicht der vollständige Pfad einer Datei.</translation>
    </message>
    <message>
        <source>Its folder &apos;%1&apos; cannot be changed: %2.</source>
        <translation>Sein Ordner &apos;%1&apos; kann nicht geändert werden: %2.</translation>
    </message>
    <message>
        <source>It is in the trash already.</source>
        <translation>Es ist bereits im Papierkorb.</translation>
    </message>
    <message>
        <source>The volume at &apos;%1&apos; has no trash for it. %2</source>
        <translation>Der Datenträger unter &apos;%1&apos; hat keinen Papierkorb dafür. %2</translation>
    </message>
    <message>
        <source>It lies on another volume than the trash &apos;%1&apos;.</source>
        <translation>Es liegt auf einem anderen Datenträger als der Papierkorb &apos;%1&apos;.</translation>
    </message>
</context>
<context>
    <name>TWb2</name>
    <message>
        <source>Alert</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>JavaScript %1</source>
        <translation>JavaScript-%1</translation>
    </message>
    <message>
        <source>JavaScript %1 - %2</source>
        <translation>JavaScript-%1 - %2</translation>
    </message>
    <message>
        <source>Authentication required</source>
        <translation>Anmeldung erforderlich</translation>
    </message>
    <message>
        <source>%1 asks for a user name and password.</source>
        <translation>%1 verlangt einen Benutzernamen und ein Passwort.</translation>
    </message>
    <message>
        <source>Realm:</source>
        <translation>Bereich:</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Certificate error</source>
        <translation>Zertifikatsfehler</translation>
    </message>
    <message>
        <source>The certificate of %1 is not valid:
%2

Continue anyway?</source>
        <translation>Das Zertifikat von %1 ist nicht gültig:
%2

Trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>Offline mode is on: %1 was not opened</source>
        <translation>Der Offline-Modus ist an: %1 wurde nicht geöffnet</translation>
    </message>
    <message>
        <source>Pagelens requires installed Qt WebEngine 6.4 or later.</source>
        <translation>Pagelens benötigt ein installiertes Qt WebEngine 6.4 oder neuer.</translation>
    </message>
    <message>
        <source>Could not hand the mail address to the desktop: %1</source>
        <translation>Die E-Mail-Adresse konnte nicht an den Desktop übergeben werden: %1</translation>
    </message>
</context>
<context>
    <name>TzDirListBox</name>
    <message>
        <source>&apos;%1&apos; is not accessible</source>
        <translation>&apos;%1&apos; ist nicht zugänglich</translation>
    </message>
</context>
<context>
    <name>TzSplitter</name>
    <message>
        <source>Splitter</source>
        <translation>Teiler</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Pagelens: a fast viewer for local web documents with a file browser.</source>
        <translation>Pagelens: ein schneller Betrachter für lokale Web-Dokumente mit Dateibrowser.</translation>
    </message>
    <message>
        <source>Hand the file to a running Pagelens, else open it here.</source>
        <translation>Die Datei an ein laufendes Pagelens übergeben, sonst hier öffnen.</translation>
    </message>
    <message>
        <source>Show the file browser beside the start file.</source>
        <translation>Den Dateibrowser neben der Startdatei zeigen.</translation>
    </message>
    <message>
        <source>The file to show, optionally with #anchor.</source>
        <translation>Die anzuzeigende Datei, wahlweise mit #Anker.</translation>
    </message>
</context>
</TS>
