<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>Words</name>
    <message>
        <source>Makes 1 frame after frame %1</source>
        <translation>Erzeugt 1 Bild nach Bild %1</translation>
    </message>
    <message>
        <source>Makes %1 frames after frame %2</source>
        <translation>Erzeugt %1 Bilder nach Bild %2</translation>
    </message>
    <message>
        <source> (%1 fit)</source>
        <translation> (%1 passen)</translation>
    </message>
    <message>
        <source>, from the selection</source>
        <translation>, aus der Auswahl</translation>
    </message>
    <message>
        <source>File…</source>
        <translation>Datei…</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Write text in:</source>
        <translation>Text schreiben in:</translation>
    </message>
    <message>
        <source>Bitmap font</source>
        <translation>Bitmap-Schrift</translation>
    </message>
    <message>
        <source>QOBrista – User guide</source>
        <translation>QOBrista – Benutzerhandbuch</translation>
    </message>
    <message>
        <source>User guide</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>The user guide (user-guide.md) is not installed beside the program.</source>
        <translation>Das Benutzerhandbuch (user-guide.md) ist nicht neben dem Programm installiert.</translation>
    </message>
    <message>
        <source> (commit %1)</source>
        <translation> (Commit %1)</translation>
    </message>
    <message>
        <source>Draws animations for chains of 8×8 LED matrix modules and programs the modules over a USB-serial cable.</source>
        <translation>Zeichnet Animationen für Ketten von 8×8-LED-Matrixmodulen und programmiert die Module über ein USB-Seriell-Kabel.</translation>
    </message>
    <message>
        <source>Licence: MIT (see the LICENSE file, installed as /usr/share/doc/qobrista/copyright).</source>
        <translation>Lizenz: MIT (siehe die Datei LICENSE, installiert als /usr/share/doc/qobrista/copyright).</translation>
    </message>
    <message>
        <source>Project home: https://qobrista.org/</source>
        <translation>Projektseite: https://qobrista.org/</translation>
    </message>
    <message>
        <source>The user guide: Help ▸ User guide (F1).</source>
        <translation>Das Benutzerhandbuch: Hilfe ▸ Benutzerhandbuch (F1).</translation>
    </message>
    <message>
        <source>About QOBrista</source>
        <translation>Über QOBrista</translation>
    </message>
    <message>
        <source>1 entry</source>
        <translation>1 Eintrag</translation>
    </message>
    <message>
        <source>%1 entries</source>
        <translation>%1 Einträge</translation>
    </message>
    <message>
        <source>Reaches back to the start: %1.</source>
        <translation>Reicht bis zum Start zurück: %1.</translation>
    </message>
    <message>
        <source>1 older entry was let go to keep memory.</source>
        <translation>1 älterer Eintrag wurde verworfen, um Speicher zu sparen.</translation>
    </message>
    <message>
        <source>%1 older entries were let go to keep memory.</source>
        <translation>%1 ältere Einträge wurden verworfen, um Speicher zu sparen.</translation>
    </message>
    <message>
        <source>Reaches back %1, to %2; %3</source>
        <translation>Reicht %1 zurück, bis %2; %3</translation>
    </message>
    <message>
        <source>%1 of %2 pages, </source>
        <translation>%1 von %2 Seiten, </translation>
    </message>
    <message>
        <source>about %1 to program (fast)</source>
        <translation>etwa %1 zum Programmieren (schnell)</translation>
    </message>
    <message>
        <source>%1 to program</source>
        <translation>%1 zum Programmieren</translation>
    </message>
    <message>
        <source>0 (off)</source>
        <translation>0 (aus)</translation>
    </message>
    <message>
        <source>Replace colour</source>
        <translation>Farbe ersetzen</translation>
    </message>
    <message>
        <source>From colour a:</source>
        <translation>Von Farbe a:</translation>
    </message>
    <message>
        <source>To colour b:</source>
        <translation>Zu Farbe b:</translation>
    </message>
    <message>
        <source>Selection %1x%2</source>
        <translation>Auswahl %1x%2</translation>
    </message>
    <message>
        <source>Whole chain</source>
        <translation>Ganze Kette</translation>
    </message>
    <message>
        <source>end</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Palette %1</source>
        <translation>Palette %1</translation>
    </message>
    <message>
        <source>frames in use: all %1%2, no end marker</source>
        <translation>Bilder in Gebrauch: alle %1%2, keine Endmarke</translation>
    </message>
    <message>
        <source>frames in use: %1%2, end marker in frame %3</source>
        <translation>Bilder in Gebrauch: %1%2, Endmarke in Bild %3</translation>
    </message>
    <message>
        <source>Import picture</source>
        <translation>Bild importieren</translation>
    </message>
    <message>
        <source>ERROR IMPORTING PICTURE!</source>
        <translation>FEHLER BEIM BILDIMPORT!</translation>
    </message>
    <message>
        <source>Scale it to fit %1 module(s)</source>
        <translation>Auf %1 Modul(e) skalieren</translation>
    </message>
    <message>
        <source>Use %1 modules</source>
        <translation>%1 Module verwenden</translation>
    </message>
    <message>
        <source>%1, or scale it?</source>
        <translation>%1 oder skalieren?</translation>
    </message>
    <message>
        <source>Module %1</source>
        <translation>Modul %1</translation>
    </message>
    <message>
        <source>Export module image</source>
        <translation>Modulabbild exportieren</translation>
    </message>
    <message>
        <source>The memory of which module?</source>
        <translation>Den Speicher welches Moduls?</translation>
    </message>
    <message>
        <source>Export GIF</source>
        <translation>GIF exportieren</translation>
    </message>
    <message>
        <source>Cannot export the GIF: %1.</source>
        <translation>Das GIF kann nicht exportiert werden: %1.</translation>
    </message>
    <message>
        <source>Writing %1…</source>
        <translation>%1 wird geschrieben…</translation>
    </message>
    <message>
        <source>Recover unsaved animation</source>
        <translation>Ungespeicherte Animation wiederherstellen</translation>
    </message>
    <message>
        <source> (damaged: %1 of %2 frames readable)</source>
        <translation> (beschädigt: %1 von %2 Bildern lesbar)</translation>
    </message>
    <message>
        <source>A recovery file that cannot be read is kept for you to keep or delete: </source>
        <translation>Eine nicht lesbare Wiederherstellungsdatei bleibt liegen, damit Sie sie behalten oder löschen: </translation>
    </message>
    <message>
        <source>Recovery files that cannot be read are kept for you to keep or delete: </source>
        <translation>Nicht lesbare Wiederherstellungsdateien bleiben liegen, damit Sie sie behalten oder löschen: </translation>
    </message>
    <message>
        <source>Unsaved work is not being kept: %1</source>
        <translation>Ungespeicherte Arbeit wird nicht gesichert: %1</translation>
    </message>
    <message>
        <source>Unsaved animation from %1, 1 frame</source>
        <translation>Ungespeicherte Animation vom %1, 1 Bild</translation>
    </message>
    <message>
        <source>Unsaved animation from %1, %2 frames</source>
        <translation>Ungespeicherte Animation vom %1, %2 Bilder</translation>
    </message>
    <message>
        <source>The unsaved changes will be lost!

Recover the unsaved animation?</source>
        <translation>Die ungespeicherten Änderungen gehen verloren!

Die ungespeicherte Animation wiederherstellen?</translation>
    </message>
    <message>
        <source>The unsaved animation can no longer be read.</source>
        <translation>Die ungespeicherte Animation kann nicht mehr gelesen werden.</translation>
    </message>
    <message>
        <source>Current frame: drag or click to move through the animation</source>
        <translation>Aktuelles Bild: ziehen oder klicken, um durch die Animation zu gehen</translation>
    </message>
    <message>
        <source>What a module receives of the animation: the frames up to the end marker, the pages they fill and how long programming takes with the pacing chosen in the Settings menu</source>
        <translation>Was ein Modul von der Animation erhält: die Bilder bis zur Endmarke, die Seiten, die sie füllen, und wie lange das Programmieren mit dem im Menü Einstellungen gewählten Tempo dauert</translation>
    </message>
    <message>
        <source>Go to frame 0</source>
        <translation>Zu Bild 0 gehen</translation>
    </message>
    <message>
        <source>Previous frame (stops playback)</source>
        <translation>Vorheriges Bild (hält die Wiedergabe an)</translation>
    </message>
    <message>
        <source>Next frame (stops playback)</source>
        <translation>Nächstes Bild (hält die Wiedergabe an)</translation>
    </message>
    <message>
        <source>Play the animation from the current frame with its hold times and fades</source>
        <translation>Die Animation ab dem aktuellen Bild mit ihren Haltezeiten und Überblendungen abspielen</translation>
    </message>
    <message>
        <source>Stop playback</source>
        <translation>Wiedergabe anhalten</translation>
    </message>
    <message>
        <source>Show the LEDs of the previous frame dimly while drawing</source>
        <translation>Beim Zeichnen die LEDs des vorherigen Bildes schwach zeigen</translation>
    </message>
    <message>
        <source>Onion skin</source>
        <translation>Zwiebelhaut</translation>
    </message>
    <message>
        <source>Hold time of the current frame, 3 ticks of 20 ms each; 63 marks the end of the animation (back to frame 0)</source>
        <translation>Haltezeit des aktuellen Bildes, je 3 Takte zu 20 ms; 63 markiert das Ende der Animation (zurück zu Bild 0)</translation>
    </message>
    <message>
        <source>The current frame&apos;s whole time on the modules, fades included</source>
        <translation>Die ganze Zeit des aktuellen Bildes auf den Modulen, Überblendungen eingeschlossen</translation>
    </message>
    <message>
        <source>20 ms</source>
        <translation>20 ms</translation>
    </message>
    <message>
        <source>Fade of the current frame: 0 none, 1 in, 2 out, 3 in and out (16 steps each)</source>
        <translation>Überblendung des aktuellen Bildes: 0 keine, 1 ein, 2 aus, 3 ein und aus (je 16 Stufen)</translation>
    </message>
    <message>
        <source>The current frame&apos;s palette number</source>
        <translation>Die Palettennummer des aktuellen Bildes</translation>
    </message>
    <message>
        <source>Module 1: left click draws in the pen colour, right click erases</source>
        <translation>Modul 1: Linksklick zeichnet in der Stiftfarbe, Rechtsklick löscht</translation>
    </message>
    <message>
        <source>Module 1</source>
        <translation>Modul 1</translation>
    </message>
    <message>
        <source>module 1, column %1, row %2</source>
        <translation>Modul 1, Spalte %1, Zeile %2</translation>
    </message>
    <message>
        <source>Module 2: left click draws in the pen colour, right click erases</source>
        <translation>Modul 2: Linksklick zeichnet in der Stiftfarbe, Rechtsklick löscht</translation>
    </message>
    <message>
        <source>Module 2</source>
        <translation>Modul 2</translation>
    </message>
    <message>
        <source>module 2, column %1, row %2</source>
        <translation>Modul 2, Spalte %1, Zeile %2</translation>
    </message>
    <message>
        <source>Module 3: left click draws in the pen colour, right click erases</source>
        <translation>Modul 3: Linksklick zeichnet in der Stiftfarbe, Rechtsklick löscht</translation>
    </message>
    <message>
        <source>Module 3</source>
        <translation>Modul 3</translation>
    </message>
    <message>
        <source>module 3, column %1, row %2</source>
        <translation>Modul 3, Spalte %1, Zeile %2</translation>
    </message>
    <message>
        <source>Module 4: left click draws in the pen colour, right click erases</source>
        <translation>Modul 4: Linksklick zeichnet in der Stiftfarbe, Rechtsklick löscht</translation>
    </message>
    <message>
        <source>Module 4</source>
        <translation>Modul 4</translation>
    </message>
    <message>
        <source>module 4, column %1, row %2</source>
        <translation>Modul 4, Spalte %1, Zeile %2</translation>
    </message>
    <message>
        <source>Module 5: left click draws in the pen colour, right click erases</source>
        <translation>Modul 5: Linksklick zeichnet in der Stiftfarbe, Rechtsklick löscht</translation>
    </message>
    <message>
        <source>Module 5</source>
        <translation>Modul 5</translation>
    </message>
    <message>
        <source>module 5, column %1, row %2</source>
        <translation>Modul 5, Spalte %1, Zeile %2</translation>
    </message>
    <message>
        <source>Module 6: left click draws in the pen colour, right click erases</source>
        <translation>Modul 6: Linksklick zeichnet in der Stiftfarbe, Rechtsklick löscht</translation>
    </message>
    <message>
        <source>Module 6</source>
        <translation>Modul 6</translation>
    </message>
    <message>
        <source>module 6, column %1, row %2</source>
        <translation>Modul 6, Spalte %1, Zeile %2</translation>
    </message>
    <message>
        <source>Module 7: left click draws in the pen colour, right click erases</source>
        <translation>Modul 7: Linksklick zeichnet in der Stiftfarbe, Rechtsklick löscht</translation>
    </message>
    <message>
        <source>Module 7</source>
        <translation>Modul 7</translation>
    </message>
    <message>
        <source>module 7, column %1, row %2</source>
        <translation>Modul 7, Spalte %1, Zeile %2</translation>
    </message>
    <message>
        <source>Module 8: left click draws in the pen colour, right click erases</source>
        <translation>Modul 8: Linksklick zeichnet in der Stiftfarbe, Rechtsklick löscht</translation>
    </message>
    <message>
        <source>Module 8</source>
        <translation>Modul 8</translation>
    </message>
    <message>
        <source>module 8, column %1, row %2</source>
        <translation>Modul 8, Spalte %1, Zeile %2</translation>
    </message>
    <message>
        <source>Send the animation of module 1 to the module over the USB cable</source>
        <translation>Die Animation von Modul 1 über das USB-Kabel an das Modul senden</translation>
    </message>
    <message>
        <source>Send the animation of module 2 to the module over the USB cable</source>
        <translation>Die Animation von Modul 2 über das USB-Kabel an das Modul senden</translation>
    </message>
    <message>
        <source>Send the animation of module 3 to the module over the USB cable</source>
        <translation>Die Animation von Modul 3 über das USB-Kabel an das Modul senden</translation>
    </message>
    <message>
        <source>Send the animation of module 4 to the module over the USB cable</source>
        <translation>Die Animation von Modul 4 über das USB-Kabel an das Modul senden</translation>
    </message>
    <message>
        <source>Send the animation of module 5 to the module over the USB cable</source>
        <translation>Die Animation von Modul 5 über das USB-Kabel an das Modul senden</translation>
    </message>
    <message>
        <source>Send the animation of module 6 to the module over the USB cable</source>
        <translation>Die Animation von Modul 6 über das USB-Kabel an das Modul senden</translation>
    </message>
    <message>
        <source>Send the animation of module 7 to the module over the USB cable</source>
        <translation>Die Animation von Modul 7 über das USB-Kabel an das Modul senden</translation>
    </message>
    <message>
        <source>Send the animation of module 8 to the module over the USB cable</source>
        <translation>Die Animation von Modul 8 über das USB-Kabel an das Modul senden</translation>
    </message>
    <message>
        <source>The frames around the current one: click one to go there</source>
        <translation>Die Bilder um das aktuelle herum: eines anklicken, um dorthin zu gehen</translation>
    </message>
    <message>
        <source>Frame strip</source>
        <translation>Bildleiste</translation>
    </message>
    <message>
        <source>Type a frame number and press Enter to go there</source>
        <translation>Eine Bildnummer eingeben und Enter drücken, um dorthin zu gehen</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Frame timing</source>
        <translation>Bildzeiten</translation>
    </message>
    <message>
        <source>Hold time to write (0..63; 63 ends the animation)</source>
        <translation>Zu schreibende Haltezeit (0..63; 63 beendet die Animation)</translation>
    </message>
    <message>
        <source>Write the value into the current frame</source>
        <translation>Den Wert in das aktuelle Bild schreiben</translation>
    </message>
    <message>
        <source>After setting, step to the next frame</source>
        <translation>Nach dem Setzen zum nächsten Bild gehen</translation>
    </message>
    <message>
        <source>Fade to write: 0 none, 1 fade in, 2 fade out, 3 both</source>
        <translation>Zu schreibende Überblendung: 0 keine, 1 einblenden, 2 ausblenden, 3 beides</translation>
    </message>
    <message>
        <source>Palette number to write (type 1 hardware only)</source>
        <translation>Zu schreibende Palettennummer (nur Hardware Typ 1)</translation>
    </message>
    <message>
        <source>Each set writes into the current frame.</source>
        <translation>Jedes Setzen schreibt in das aktuelle Bild.</translation>
    </message>
    <message>
        <source>Frame editing</source>
        <translation>Bilder bearbeiten</translation>
    </message>
    <message>
        <source>Copy this many frames, from the current one on, into the copy buffer</source>
        <translation>So viele Bilder ab dem aktuellen in den Kopierpuffer kopieren</translation>
    </message>
    <message>
        <source>Number of frames</source>
        <translation>Anzahl der Bilder</translation>
    </message>
    <message>
        <source>Frames to copy</source>
        <translation>Zu kopierende Bilder</translation>
    </message>
    <message>
        <source>frames</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Paste the copy buffer at the current frame</source>
        <translation>Den Kopierpuffer beim aktuellen Bild einfügen</translation>
    </message>
    <message>
        <source>On: pasted frames are combined with the frames there; off: they replace them</source>
        <translation>An: eingefügte Bilder werden mit den vorhandenen kombiniert; aus: sie ersetzen sie</translation>
    </message>
    <message>
        <source>Insert this many empty frames at the current frame</source>
        <translation>So viele leere Bilder beim aktuellen Bild einfügen</translation>
    </message>
    <message>
        <source>Frames to insert</source>
        <translation>Einzufügende Bilder</translation>
    </message>
    <message>
        <source>Remove this many frames from the current one on</source>
        <translation>So viele Bilder ab dem aktuellen entfernen</translation>
    </message>
    <message>
        <source>Frames to remove</source>
        <translation>Zu entfernende Bilder</translation>
    </message>
    <message>
        <source>Undo the last change to the frames (Ctrl+Z)</source>
        <translation>Die letzte Änderung an den Bildern rückgängig machen (Strg+Z)</translation>
    </message>
    <message>
        <source>Switch off every pixel of the current frame</source>
        <translation>Jedes Pixel des aktuellen Bildes ausschalten</translation>
    </message>
    <message>
        <source>Remove the current frame and show the one before it</source>
        <translation>Das aktuelle Bild entfernen und das vorherige zeigen</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Move the current frame one pixel up</source>
        <translation>Das aktuelle Bild ein Pixel nach oben schieben</translation>
    </message>
    <message>
        <source>Move the current frame one pixel down</source>
        <translation>Das aktuelle Bild ein Pixel nach unten schieben</translation>
    </message>
    <message>
        <source>Move the current frame one pixel left</source>
        <translation>Das aktuelle Bild ein Pixel nach links schieben</translation>
    </message>
    <message>
        <source>Move the current frame one pixel right</source>
        <translation>Das aktuelle Bild ein Pixel nach rechts schieben</translation>
    </message>
    <message>
        <source>Step: copy to new frame and shift</source>
        <translation>Schritt: in neues Bild kopieren und verschieben</translation>
    </message>
    <message>
        <source>Copy the current frame into a new next frame and move that one pixel up</source>
        <translation>Das aktuelle Bild in ein neues nächstes Bild kopieren und dieses ein Pixel nach oben schieben</translation>
    </message>
    <message>
        <source>Copy the current frame into a new next frame and move that one pixel down</source>
        <translation>Das aktuelle Bild in ein neues nächstes Bild kopieren und dieses ein Pixel nach unten schieben</translation>
    </message>
    <message>
        <source>Copy the current frame into a new next frame and move that one pixel left</source>
        <translation>Das aktuelle Bild in ein neues nächstes Bild kopieren und dieses ein Pixel nach links schieben</translation>
    </message>
    <message>
        <source>Copy the current frame into a new next frame and move that one pixel right</source>
        <translation>Das aktuelle Bild in ein neues nächstes Bild kopieren und dieses ein Pixel nach rechts schieben</translation>
    </message>
    <message>
        <source>Macros</source>
        <translation>Makros</translation>
    </message>
    <message>
        <source>Run the four steps of macro A in order</source>
        <translation>Die vier Schritte von Makro A der Reihe nach ausführen</translation>
    </message>
    <message>
        <source>Step 1 of macro A</source>
        <translation>Schritt 1 von Makro A</translation>
    </message>
    <message>
        <source>Macro A, action 1</source>
        <translation>Makro A, Aktion 1</translation>
    </message>
    <message>
        <source>Step 2 of macro A</source>
        <translation>Schritt 2 von Makro A</translation>
    </message>
    <message>
        <source>Macro A, action 2</source>
        <translation>Makro A, Aktion 2</translation>
    </message>
    <message>
        <source>Step 3 of macro A</source>
        <translation>Schritt 3 von Makro A</translation>
    </message>
    <message>
        <source>Macro A, action 3</source>
        <translation>Makro A, Aktion 3</translation>
    </message>
    <message>
        <source>Step 4 of macro A</source>
        <translation>Schritt 4 von Makro A</translation>
    </message>
    <message>
        <source>Macro A, action 4</source>
        <translation>Makro A, Aktion 4</translation>
    </message>
    <message>
        <source>Run the four steps of macro B in order</source>
        <translation>Die vier Schritte von Makro B der Reihe nach ausführen</translation>
    </message>
    <message>
        <source>Step 1 of macro B</source>
        <translation>Schritt 1 von Makro B</translation>
    </message>
    <message>
        <source>Macro B, action 1</source>
        <translation>Makro B, Aktion 1</translation>
    </message>
    <message>
        <source>Step 2 of macro B</source>
        <translation>Schritt 2 von Makro B</translation>
    </message>
    <message>
        <source>Macro B, action 2</source>
        <translation>Makro B, Aktion 2</translation>
    </message>
    <message>
        <source>Step 3 of macro B</source>
        <translation>Schritt 3 von Makro B</translation>
    </message>
    <message>
        <source>Macro B, action 3</source>
        <translation>Makro B, Aktion 3</translation>
    </message>
    <message>
        <source>Step 4 of macro B</source>
        <translation>Schritt 4 von Makro B</translation>
    </message>
    <message>
        <source>Macro B, action 4</source>
        <translation>Makro B, Aktion 4</translation>
    </message>
    <message>
        <source>Drawing and colours</source>
        <translation>Zeichnen und Farben</translation>
    </message>
    <message>
        <source>Pen colour 0 (off): click to draw with it</source>
        <translation>Stiftfarbe 0 (aus): klicken, um damit zu zeichnen</translation>
    </message>
    <message>
        <source>Pen colour 0</source>
        <translation>Stiftfarbe 0</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Pen colour 1: click to draw with it</source>
        <translation>Stiftfarbe 1: klicken, um damit zu zeichnen</translation>
    </message>
    <message>
        <source>Pen colour 1</source>
        <translation>Stiftfarbe 1</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Pen colour 2: click to draw with it</source>
        <translation>Stiftfarbe 2: klicken, um damit zu zeichnen</translation>
    </message>
    <message>
        <source>Pen colour 2</source>
        <translation>Stiftfarbe 2</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>Pen colour 3: click to draw with it</source>
        <translation>Stiftfarbe 3: klicken, um damit zu zeichnen</translation>
    </message>
    <message>
        <source>Pen colour 3</source>
        <translation>Stiftfarbe 3</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>Pen colour 4: click to draw with it</source>
        <translation>Stiftfarbe 4: klicken, um damit zu zeichnen</translation>
    </message>
    <message>
        <source>Pen colour 4</source>
        <translation>Stiftfarbe 4</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>Pen colour 5: click to draw with it</source>
        <translation>Stiftfarbe 5: klicken, um damit zu zeichnen</translation>
    </message>
    <message>
        <source>Pen colour 5</source>
        <translation>Stiftfarbe 5</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>Pen colour 6: click to draw with it</source>
        <translation>Stiftfarbe 6: klicken, um damit zu zeichnen</translation>
    </message>
    <message>
        <source>Pen colour 6</source>
        <translation>Stiftfarbe 6</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>Pen colour 7: click to draw with it</source>
        <translation>Stiftfarbe 7: klicken, um damit zu zeichnen</translation>
    </message>
    <message>
        <source>Pen colour 7</source>
        <translation>Stiftfarbe 7</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>The colour you draw with; click to open the log</source>
        <translation>Die Farbe, mit der Sie zeichnen; klicken öffnet das Protokoll</translation>
    </message>
    <message>
        <source>Now drawing pixel by pixel; click to fill areas instead</source>
        <translation>Zeichnet jetzt Pixel für Pixel; klicken, um stattdessen Flächen zu füllen</translation>
    </message>
    <message>
        <source>Now filling areas; click to draw pixel by pixel instead</source>
        <translation>Füllt jetzt Flächen; klicken, um stattdessen Pixel für Pixel zu zeichnen</translation>
    </message>
    <message>
        <source>Choose the palette of the current frame (type 1 hardware)</source>
        <translation>Die Palette des aktuellen Bildes wählen (Hardware Typ 1)</translation>
    </message>
    <message>
        <source>Draw a straight line from press to release</source>
        <translation>Eine gerade Linie vom Drücken bis zum Loslassen zeichnen</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>Draw a rectangle from press to release; hold Shift to fill it</source>
        <translation>Ein Rechteck vom Drücken bis zum Loslassen zeichnen; Umschalt gedrückt halten, um es zu füllen</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <source>Select a rectangle of LEDs; drag inside it to move it, arrows move it by one, Delete clears it</source>
        <translation>Ein Rechteck aus LEDs auswählen; darin ziehen verschiebt es, die Pfeiltasten um eins, Entf leert es</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Left drag draws, right drag erases</source>
        <translation>Ziehen mit links zeichnet, mit rechts löscht</translation>
    </message>
    <message>
        <source>Drawing: pen</source>
        <translation>Zeichnen: Stift</translation>
    </message>
    <message>
        <source>LED image sheets</source>
        <translation>LED-Bildbögen</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Text to write into the frames</source>
        <translation>Text, der in die Bilder geschrieben wird</translation>
    </message>
    <message>
        <source>Insert one frame and write the text into it</source>
        <translation>Ein Bild einfügen und den Text hineinschreiben</translation>
    </message>
    <message>
        <source>Add frames that scroll the text in</source>
        <translation>Bilder anhängen, die den Text hereinlaufen lassen</translation>
    </message>
    <message>
        <source>Hardware and programming</source>
        <translation>Hardware und Programmierung</translation>
    </message>
    <message>
        <source>Number of modules in the chain</source>
        <translation>Anzahl der Module in der Kette</translation>
    </message>
    <message>
        <source>Module type: sets the number of frames</source>
        <translation>Modultyp: legt die Anzahl der Bilder fest</translation>
    </message>
    <message>
        <source>Device setting byte 1, sent when programming type 1 modules</source>
        <translation>Geräteeinstellung Byte 1, gesendet beim Programmieren von Modulen des Typs 1</translation>
    </message>
    <message>
        <source>Device setting byte 2, sent when programming type 1 modules</source>
        <translation>Geräteeinstellung Byte 2, gesendet beim Programmieren von Modulen des Typs 1</translation>
    </message>
    <message>
        <source>Transform</source>
        <translation>Umformen</translation>
    </message>
    <message>
        <source>Flip horizontal: mirror the selection (or the whole chain) left to right</source>
        <translation>Horizontal spiegeln: die Auswahl (oder die ganze Kette) von links nach rechts spiegeln</translation>
    </message>
    <message>
        <source>Flip ↔</source>
        <translation>Kippen ↔</translation>
    </message>
    <message>
        <source>Flip vertical: mirror the selection (or the whole chain) top to bottom</source>
        <translation>Vertikal spiegeln: die Auswahl (oder die ganze Kette) von oben nach unten spiegeln</translation>
    </message>
    <message>
        <source>Flip ↕</source>
        <translation>Kippen ↕</translation>
    </message>
    <message>
        <source>Rotate 180°: turn the selection (or the whole chain) upside down</source>
        <translation>Um 180° drehen: die Auswahl (oder die ganze Kette) auf den Kopf stellen</translation>
    </message>
    <message>
        <source>180°</source>
        <translation>180°</translation>
    </message>
    <message>
        <source>Rotate 90° clockwise: a square selection; without a selection, Rotate each module: each module&apos;s 8 x 8 on its own</source>
        <translation>Um 90° im Uhrzeigersinn drehen: eine quadratische Auswahl; ohne Auswahl jedes Modul für sich: die 8 x 8 jedes Moduls einzeln</translation>
    </message>
    <message>
        <source>90° ↻</source>
        <translation>90° ↻</translation>
    </message>
    <message>
        <source>Rotate 90° counter-clockwise: a square selection; without a selection, Rotate each module: each module&apos;s 8 x 8 on its own</source>
        <translation>Um 90° gegen den Uhrzeigersinn drehen: eine quadratische Auswahl; ohne Auswahl jedes Modul für sich: die 8 x 8 jedes Moduls einzeln</translation>
    </message>
    <message>
        <source>90° ↺</source>
        <translation>90° ↺</translation>
    </message>
    <message>
        <source>Invert: colour c becomes 7 - c</source>
        <translation>Invertieren: Farbe c wird zu 7 - c</translation>
    </message>
    <message>
        <source>Invert</source>
        <translation>Negativ</translation>
    </message>
    <message>
        <source>Replace colour: one colour by another</source>
        <translation>Farbe ersetzen: eine Farbe durch eine andere</translation>
    </message>
    <message>
        <source>Replace…</source>
        <translation>Ersetzen…</translation>
    </message>
    <message>
        <source>Apply to N frames from this one (the transforms, and Paste region: into N frames from this one)</source>
        <translation>Auf N Bilder ab diesem anwenden (die Umformungen und Bereich einfügen: in N Bilder ab diesem)</translation>
    </message>
    <message>
        <source>Apply to</source>
        <translation>Für</translation>
    </message>
    <message>
        <source>frames from this one</source>
        <translation>Bilder ab diesem</translation>
    </message>
    <message>
        <source>What the transforms act on: the selection, or the whole chain (the quarter turns then rotate each module)</source>
        <translation>Worauf die Umformungen wirken: die Auswahl oder die ganze Kette (die Vierteldrehungen drehen dann jedes Modul)</translation>
    </message>
    <message>
        <source>Device setting byte 3, sent when programming type 1 modules</source>
        <translation>Geräteeinstellung Byte 3, gesendet beim Programmieren von Modulen des Typs 1</translation>
    </message>
    <message>
        <source>Open &amp;recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>Spei&amp;chern</translation>
    </message>
    <message>
        <source>&amp;Import picture…</source>
        <translation>Bild &amp;importieren…</translation>
    </message>
    <message>
        <source>Export &amp;GIF…</source>
        <translation>&amp;GIF exportieren…</translation>
    </message>
    <message>
        <source>Export &amp;module image…</source>
        <translation>&amp;Modulabbild exportieren…</translation>
    </message>
    <message>
        <source>&amp;Effects…</source>
        <translation>&amp;Effekte…</translation>
    </message>
    <message>
        <source>&amp;Reverse frames</source>
        <translation>Bilder &amp;umkehren</translation>
    </message>
    <message>
        <source>Pin&amp;g-pong</source>
        <translation>Pin&amp;g-Pong</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>Rück&amp;gängig</translation>
    </message>
    <message>
        <source>&amp;History…</source>
        <translation>&amp;Verlauf…</translation>
    </message>
    <message>
        <source>Step &amp;back</source>
        <translation>Schritt &amp;zurück</translation>
    </message>
    <message>
        <source>Step &amp;forward</source>
        <translation>Schritt &amp;vor</translation>
    </message>
    <message>
        <source>Copy region</source>
        <translation>Bereich kopieren</translation>
    </message>
    <message>
        <source>Cut region</source>
        <translation>Bereich ausschneiden</translation>
    </message>
    <message>
        <source>Paste region</source>
        <translation>Bereich einfügen</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Flip horizontal</source>
        <translation>Horizontal spiegeln</translation>
    </message>
    <message>
        <source>Flip vertical</source>
        <translation>Vertikal spiegeln</translation>
    </message>
    <message>
        <source>Rotate 180°</source>
        <translation>Um 180° drehen</translation>
    </message>
    <message>
        <source>Rotate 90° clockwise</source>
        <translation>Um 90° im Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>Rotate 90° counter-clockwise</source>
        <translation>Um 90° gegen den Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>Replace colour…</source>
        <translation>Farbe ersetzen…</translation>
    </message>
    <message>
        <source>Te&amp;xt</source>
        <translation>Te&amp;xt</translation>
    </message>
    <message>
        <source>&amp;Font…</source>
        <translation>&amp;Schrift…</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>Ein&amp;stellungen</translation>
    </message>
    <message>
        <source>&amp;Fast transfer</source>
        <translation>&amp;Schnelle Übertragung</translation>
    </message>
    <message>
        <source>&amp;Port…</source>
        <translation>&amp;Anschluss…</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Zoom &amp;in</source>
        <translation>&amp;Vergrößern</translation>
    </message>
    <message>
        <source>Zoom &amp;out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>Zoom &amp;100 %</source>
        <translation>Zoom &amp;100 %</translation>
    </message>
    <message>
        <source>Zoom to &amp;fit</source>
        <translation>&amp;Einpassen</translation>
    </message>
    <message>
        <source>&amp;Onion skin</source>
        <translation>&amp;Zwiebelhaut</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;User guide</source>
        <translation>&amp;Benutzerhandbuch</translation>
    </message>
    <message>
        <source>&amp;About QOBrista…</source>
        <translation>&amp;Über QOBrista…</translation>
    </message>
    <message>
        <source>Module identified</source>
        <translation>Modul erkannt</translation>
    </message>
    <message>
        <source>USB cable found</source>
        <translation>USB-Kabel gefunden</translation>
    </message>
    <message>
        <source>Programming progress</source>
        <translation>Programmierfortschritt</translation>
    </message>
    <message>
        <source>Pacing: standard</source>
        <translation>Tempo: normal</translation>
    </message>
    <message>
        <source>The serial port this transfer uses; Settings ▸ Port… chooses it</source>
        <translation>Der serielle Anschluss dieser Übertragung; Einstellungen ▸ Anschluss… wählt ihn</translation>
    </message>
    <message>
        <source>Stop the transfer after the page being sent</source>
        <translation>Die Übertragung nach der gerade gesendeten Seite anhalten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close this window</source>
        <translation>Dieses Fenster schließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Click a palette to give it to the current frame</source>
        <translation>Eine Palette anklicken, um sie dem aktuellen Bild zu geben</translation>
    </message>
    <message>
        <source>Palette picture</source>
        <translation>Palettenbild</translation>
    </message>
    <message>
        <source>Welcome to QOBrista</source>
        <translation>Willkommen bei QOBrista</translation>
    </message>
    <message>
        <source>QOBrista makes animations for chains of 8×8 LED modules.

• Draw: click or drag on a module to draw in the pen colour, right click to erase. Pick the pen from the swatches or with the keys 0–7. Fill, Line and Rectangle sit beside the pen; Ctrl+Z undoes, and Edit ▸ History… (Ctrl+H) brings back any earlier state.
• Give each frame a hold time and a fade, and watch it with Play.
• Save with Ctrl+S; File ▸ Open recent opens your last files again.
• Nothing is lost: unsaved work is kept as you go, and after a crash the next start offers it here to recover.
• Send the animation to each module with its Program button.

Help ▸ User guide (F1) tells the rest.</source>
        <translation>QOBrista erstellt Animationen für Ketten von 8×8-LED-Modulen.

• Zeichnen: auf einem Modul klicken oder ziehen zeichnet in der Stiftfarbe, ein Rechtsklick löscht. Den Stift aus den Farbfeldern oder mit den Tasten 0–7 wählen. Fill, Linie und Rechteck liegen neben dem Stift; Strg+Z macht rückgängig, und Edit ▸ Verlauf… (Strg+H) holt jeden früheren Stand zurück.
• Jedem Bild eine Haltezeit und eine Überblendung geben und es mit Play ansehen.
• Mit Strg+S speichern; File ▸ Zuletzt geöffnet öffnet Ihre letzten Dateien wieder.
• Nichts geht verloren: ungespeicherte Arbeit wird laufend gesichert, und nach einem Absturz bietet der nächste Start sie hier zur Wiederherstellung an.
• Die Animation mit dem Program-Knopf jedes Moduls an das Modul senden.

Hilfe ▸ Benutzerhandbuch (F1) erklärt den Rest.</translation>
    </message>
    <message>
        <source>Open the animation that an editor left unsaved, as it was when it ended</source>
        <translation>Die Animation öffnen, die ein Editor ungespeichert hinterließ, so wie sie bei seinem Ende war</translation>
    </message>
    <message>
        <source>Close this window (Help ▸ Welcome shows it again)</source>
        <translation>Dieses Fenster schließen (Help ▸ Welcome zeigt es wieder)</translation>
    </message>
    <message>
        <source>QOBrista – Effects</source>
        <translation>QOBrista – Effekte</translation>
    </message>
    <message>
        <source>The movement made from the current frame</source>
        <translation>Die Bewegung, die aus dem aktuellen Bild entsteht</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effekt</translation>
    </message>
    <message>
        <source>Scroll out</source>
        <translation>Hinauslaufen</translation>
    </message>
    <message>
        <source>Scroll in</source>
        <translation>Hereinlaufen</translation>
    </message>
    <message>
        <source>Wipe on</source>
        <translation>Einwischen</translation>
    </message>
    <message>
        <source>Wipe off</source>
        <translation>Auswischen</translation>
    </message>
    <message>
        <source>Dissolve in</source>
        <translation>Einblenden</translation>
    </message>
    <message>
        <source>Dissolve out</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Blink</source>
        <translation>Blinken</translation>
    </message>
    <message>
        <source>Colour cycle</source>
        <translation>Farbwechsel</translation>
    </message>
    <message>
        <source>The way the picture, or the wipe&apos;s edge, travels</source>
        <translation>Die Richtung, in die das Bild oder die Wischkante läuft</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Dissolves and colour cycle: the frames made; blink: how often the picture blinks</source>
        <translation>Ein-/Ausblenden und Farbwechsel: die erzeugten Bilder; Blinken: wie oft das Bild blinkt</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Dissolves: the order the LEDs come or go in; the same seed gives the same frames</source>
        <translation>Ein-/Ausblenden: die Reihenfolge, in der die LEDs kommen oder gehen; derselbe Startwert ergibt dieselben Bilder</translation>
    </message>
    <message>
        <source>Seed</source>
        <translation>Zufall</translation>
    </message>
    <message>
        <source>Hold of every new frame</source>
        <translation>Haltezeit jedes neuen Bildes</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>Halten</translation>
    </message>
    <message>
        <source>Fade of every new frame</source>
        <translation>Überblendung jedes neuen Bildes</translation>
    </message>
    <message>
        <source>Fade</source>
        <translation>Blende</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>In</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Out</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Beides</translation>
    </message>
    <message>
        <source>The preview: the new frames as they will play</source>
        <translation>Die Vorschau: die neuen Bilder, wie sie abgespielt werden</translation>
    </message>
    <message>
        <source>Effect preview</source>
        <translation>Effektvorschau</translation>
    </message>
    <message>
        <source>Play the new frames here before they are made</source>
        <translation>Die neuen Bilder hier abspielen, bevor sie erzeugt werden</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Insert the new frames after the current frame (one undo step)</source>
        <translation>Die neuen Bilder nach dem aktuellen Bild einfügen (ein Rückgängig-Schritt)</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Frames from this one</source>
        <translation>Bilder ab diesem</translation>
    </message>
    <message>
        <source>How many frames, from the current one, Reverse and Ping-pong take</source>
        <translation>Wie viele Bilder ab dem aktuellen Umkehren und Pin-Pong erfassen</translation>
    </message>
    <message>
        <source>N frames</source>
        <translation>N Bilder</translation>
    </message>
    <message>
        <source>Reverse the order of these frames (Frame ▸ Reverse frames)</source>
        <translation>Die Reihenfolge dieser Bilder umkehren (Frame ▸ Bilder umkehren)</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>Umkehren</translation>
    </message>
    <message>
        <source>Append these frames backwards after them (Frame ▸ Ping-pong)</source>
        <translation>Diese Bilder rückwärts hinter ihnen anhängen (Frame ▸ Ping-Pong)</translation>
    </message>
    <message>
        <source>Ping-pong</source>
        <translation>Ping-Pong</translation>
    </message>
    <message>
        <source>QOBrista – History</source>
        <translation>QOBrista – Verlauf</translation>
    </message>
    <message>
        <source>Click an entry to bring back the animation as it was just after it</source>
        <translation>Einen Eintrag anklicken, um die Animation so zurückzuholen, wie sie gleich danach war</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>%1 konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Pacing: fast</source>
        <translation>Tempo: schnell</translation>
    </message>
    <message>
        <source>Port: automatic (cable search)</source>
        <translation>Anschluss: automatisch (Kabelsuche)</translation>
    </message>
    <message>
        <source>Port: %1</source>
        <translation>Anschluss: %1</translation>
    </message>
    <message>
        <source>Drawing: line</source>
        <translation>Zeichnen: Linie</translation>
    </message>
    <message>
        <source>Drawing: rectangle</source>
        <translation>Zeichnen: Rechteck</translation>
    </message>
    <message>
        <source>Drawing: select</source>
        <translation>Zeichnen: Auswahl</translation>
    </message>
    <message>
        <source>Drawing: fill</source>
        <translation>Zeichnen: Füllen</translation>
    </message>
    <message>
        <source>Built-in font</source>
        <translation>Eingebaute Schrift</translation>
    </message>
    <message>
        <source>Module %1: programmed (%2)</source>
        <translation>Modul %1: programmiert (%2)</translation>
    </message>
    <message>
        <source>Module %1: skipped</source>
        <translation>Modul %1: übersprungen</translation>
    </message>
    <message>
        <source>Module %1: skipped (%2)</source>
        <translation>Modul %1: übersprungen (%2)</translation>
    </message>
    <message>
        <source>the run was stopped</source>
        <translation>der Lauf wurde angehalten</translation>
    </message>
    <message>
        <source>the run was cancelled</source>
        <translation>der Lauf wurde abgebrochen</translation>
    </message>
    <message>
        <source>Module %1: failed: %2</source>
        <translation>Modul %1: fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>Program all modules</source>
        <translation>Alle Module programmieren</translation>
    </message>
    <message>
        <source>Connect the cable to module %1, then press OK</source>
        <translation>Schließen Sie das Kabel an Modul %1 an und drücken Sie dann OK</translation>
    </message>
    <message>
        <source>Module %1 of %2</source>
        <translation>Modul %1 von %2</translation>
    </message>
    <message>
        <source>Ports for modules</source>
        <translation>Anschlüsse für Module</translation>
    </message>
    <message>
        <source>None of its own (the one cable, moved from module to module)</source>
        <translation>Kein eigener (das eine Kabel, von Modul zu Modul umgesteckt)</translation>
    </message>
    <message>
        <source>The port of module %1:</source>
        <translation>Der Anschluss von Modul %1:</translation>
    </message>
    <message>
        <source>&amp;Program all modules…</source>
        <translation>Alle Module &amp;programmieren…</translation>
    </message>
    <message>
        <source>Ports for &amp;modules…</source>
        <translation>Anschlüsse für &amp;Module…</translation>
    </message>
    <message>
        <source>Which module of the chain this transfer programs (File ▸ Program all modules…)</source>
        <translation>Welches Modul der Kette diese Übertragung programmiert (File ▸ Alle Module programmieren…)</translation>
    </message>
    <message>
        <source>, given with --port</source>
        <translation>, angegeben mit --port</translation>
    </message>
    <message>
        <source>, found by its description %1</source>
        <translation>, erkannt an seiner Beschreibung %1</translation>
    </message>
    <message>
        <source>, chosen in Settings</source>
        <translation>, in Einstellungen gewählt</translation>
    </message>
    <message>
        <source>%1 (not attached), chosen in Settings</source>
        <translation>%1 (nicht angeschlossen), in Einstellungen gewählt</translation>
    </message>
    <message>
        <source>page %1 of %2 to send</source>
        <translation>Seite %1 von %2 zu senden</translation>
    </message>
    <message>
        <source>fast</source>
        <comment>pacing</comment>
        <translation>schnell</translation>
    </message>
    <message>
        <source>standard</source>
        <comment>pacing</comment>
        <translation>normal</translation>
    </message>
    <message>
        <source>Module %1 programmed: %2 of %3 pages in %4 s (%5)</source>
        <translation>Modul %1 programmiert: %2 von %3 Seiten in %4 s (%5)</translation>
    </message>
    <message>
        <source>Module %1: cancelled after page %2 of %3</source>
        <translation>Modul %1: abgebrochen nach Seite %2 von %3</translation>
    </message>
    <message>
        <source>Module %1: %2</source>
        <translation>Modul %1: %2</translation>
    </message>
    <message>
        <source>The page being sent, of the pages this transfer sends</source>
        <translation>Die Seite, die gerade gesendet wird, von den Seiten dieser Übertragung</translation>
    </message>
    <message>
        <source>Why the transfer stopped, or why it asks to send a page again</source>
        <translation>Warum die Übertragung anhielt oder warum sie fragt, eine Seite erneut zu senden</translation>
    </message>
    <message>
        <source>QOBrista – Port</source>
        <translation>QOBrista – Anschluss</translation>
    </message>
    <message>
        <source>The serial port that programming uses: click one</source>
        <translation>Der serielle Anschluss, über den programmiert wird: einen anklicken</translation>
    </message>
    <message>
        <source>List the serial ports again (a cable plugged in since)</source>
        <translation>Die seriellen Anschlüsse neu auflisten (ein inzwischen eingestecktes Kabel)</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Or type the path of a port the list does not show, such as /dev/ttyUSB0; checked when you press OK</source>
        <translation>Oder den Pfad eines Anschlusses eingeben, den die Liste nicht zeigt, etwa /dev/ttyUSB0; geprüft beim Drücken von OK</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Use this port from the next transfer on</source>
        <translation>Diesen Anschluss ab der nächsten Übertragung verwenden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Keep the port as it was</source>
        <translation>Den Anschluss lassen, wie er war</translation>
    </message>
    <message>
        <source>Serial ports</source>
        <translation>Serielle Anschlüsse</translation>
    </message>
    <message>
        <source>%1 of %2 pages written</source>
        <translation>%1 von %2 Seiten geschrieben</translation>
    </message>
</context>
</TS>
