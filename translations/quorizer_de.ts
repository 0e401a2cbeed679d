<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AnalysisRun</name>
    <message>
        <source>%1% complete.</source>
        <translation>%1 % erledigt.</translation>
    </message>
</context>
<context>
    <name>ChartData</name>
    <message>
        <source>Date: %1 (%2)</source>
        <translation>Datum: %1 (%2)</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Uhrzeit: %1</translation>
    </message>
    <message>
        <source>Group: %1</source>
        <translation>Gruppe: %1</translation>
    </message>
    <message>
        <source>Site: %1</source>
        <translation>Server: %1</translation>
    </message>
    <message>
        <source>Sites: %1</source>
        <translation>Server: %1</translation>
    </message>
    <message>
        <source>Group: %1 (%2%)</source>
        <translation>Gruppe: %1 (%2 %)</translation>
    </message>
    <message>
        <source>Site: %1 (%2)</source>
        <translation>Server: %1 (%2)</translation>
    </message>
    <message>
        <source>Service: %1</source>
        <translation>Verbindung: %1</translation>
    </message>
    <message>
        <source>Speed: %1</source>
        <translation>Tempo: %1</translation>
    </message>
    <message>
        <source>Performance: %1%</source>
        <translation>Leistung: %1 %</translation>
    </message>
    <message>
        <source>Tweak: %1</source>
        <translation>Tuning: %1</translation>
    </message>
    <message>
        <source>Hour: %1 %2:00 – %3:00</source>
        <translation>Stunde: %1 %2:00 – %3:00</translation>
    </message>
    <message>
        <source>Day: %1 (%2)</source>
        <translation>Tag: %1 (%2)</translation>
    </message>
    <message>
        <source>Week from: %1 (Monday)</source>
        <translation>Woche ab: %1 (Montag)</translation>
    </message>
    <message>
        <source>Average: %1 (lowest %2, highest %3)</source>
        <translation>Mittel: %1 (niedrigster %2, höchster %3)</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Läufe: %1</translation>
    </message>
    <message>
        <source>Lines: %1</source>
        <translation>Zeilen: %1</translation>
    </message>
    <message>
        <source>(no group)</source>
        <translation>(keine Gruppe)</translation>
    </message>
    <message>
        <source>Download rate: %1</source>
        <translation>Downloadrate: %1</translation>
    </message>
    <message>
        <source>Median: %1 (10th percentile %2, 90th percentile %3)</source>
        <translation>Median: %1 (10. Perzentil %2, 90. Perzentil %3)</translation>
    </message>
    <message>
        <source>Span: %1 – %2</source>
        <translation>Zeitraum: %1 – %2</translation>
    </message>
    <message>
        <source>Plan: %1</source>
        <translation>Tarif: %1</translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 ab %2</translation>
    </message>
    <message>
        <source>Plans: %1</source>
        <translation>Tarife: %1</translation>
    </message>
    <message>
        <source>Few runs: under half the usual %1</source>
        <translation>Wenige Läufe: unter der Hälfte der üblichen %1</translation>
    </message>
    <message>
        <source>Partial: the line&apos;s records cover only part of it</source>
        <translation>Teilweise: Die Einträge der Linie decken nur einen Teil davon ab</translation>
    </message>
    <message>
        <source>, then </source>
        <translation>, dann </translation>
    </message>
</context>
<context>
    <name>ChartPage</name>
    <message>
        <source>Group:</source>
        <translation>Gruppe:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Anzeigen:</translation>
    </message>
    <message>
        <source>Performance (%)</source>
        <translation>Leistung (%)</translation>
    </message>
    <message>
        <source>Download rate (Mbit/s)</source>
        <translation>Downloadrate (Mbit/s)</translation>
    </message>
    <message>
        <source>Average:</source>
        <translation>Mittel:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Stündlich</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Zeitraum:</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alles</translation>
    </message>
    <message>
        <source>Last 24 hours</source>
        <translation>Letzte 24 Stunden</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>Letzte 7 Tage</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>Letzte 30 Tage</translation>
    </message>
    <message>
        <source>100 % (nominal speed)</source>
        <translation>100 % (Nenntempo)</translation>
    </message>
    <message>
        <source>Connect speed change</source>
        <translation>Neues Verbindungstempo</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Alle Gruppen</translation>
    </message>
    <message>
        <source>1 record with a date outside 1990 – today is not drawn</source>
        <translation>1 Eintrag mit einem Datum außerhalb von 1990 – heute wird nicht gezeichnet</translation>
    </message>
    <message>
        <source>%1 records with dates outside 1990 – today are not drawn</source>
        <translation>%1 Einträge mit einem Datum außerhalb von 1990 – heute werden nicht gezeichnet</translation>
    </message>
    <message>
        <source>Quorizer performance chart</source>
        <translation>Quorizer-Leistungsdiagramm</translation>
    </message>
    <message>
        <source>Performance Chart</source>
        <translation>Leistungsdiagramm</translation>
    </message>
    <message>
        <source>No records to chart yet: press Quorize in the main window.</source>
        <translation>Noch nichts zu zeichnen: Drücken Sie im Hauptfenster auf Quorisieren.</translation>
    </message>
    <message>
        <source>&amp;Fit all values</source>
        <translation>Alle &amp;Werte zeigen</translation>
    </message>
    <message>
        <source>Scale the value axis to the highest value instead of the bulk of them</source>
        <translation>Die Werteachse auf den höchsten Wert skalieren statt auf die meisten Werte</translation>
    </message>
    <message>
        <source>View:</source>
        <translation>Ansicht:</translation>
    </message>
    <message>
        <source>Over time</source>
        <translation>Im Zeitverlauf</translation>
    </message>
    <message>
        <source>Time of day</source>
        <translation>Tageszeit</translation>
    </message>
    <message>
        <source>Daily percentiles</source>
        <translation>Tägliche Perzentile</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>Tarif</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Legende</translation>
    </message>
    <message>
        <source>Download rate (kbit/s)</source>
        <translation>Downloadrate (kbit/s)</translation>
    </message>
    <message>
        <source>Partial</source>
        <translation>Teilweise</translation>
    </message>
    <message>
        <source>Few runs</source>
        <translation>Wenige Läufe</translation>
    </message>
    <message>
        <source>&amp;Only this site</source>
        <translation>&amp;Nur dieser Server</translation>
    </message>
    <message>
        <source>&amp;Only this group</source>
        <translation>&amp;Nur diese Gruppe</translation>
    </message>
    <message>
        <source>Show &amp;all lines</source>
        <translation>&amp;Alle Linien zeigen</translation>
    </message>
    <message>
        <source>%1 averages</source>
        <translation>%1 Mittelwerte</translation>
    </message>
    <message>
        <source>no averages</source>
        <translation>keine Mittelwerte</translation>
    </message>
    <message>
        <source>Quorizer performance chart: %1, %2 – %3, %4, %5</source>
        <translation>Quorizer-Leistungsdiagramm: %1, %2 – %3, %4, %5</translation>
    </message>
</context>
<context>
    <name>ChartSummary</name>
    <message>
        <source>No records to chart yet.</source>
        <translation>Noch nichts zu zeichnen.</translation>
    </message>
    <message>
        <source>1 group</source>
        <translation>1 Gruppe</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation>%1 Gruppen</translation>
    </message>
    <message>
        <source>1 run</source>
        <translation>1 Lauf</translation>
    </message>
    <message>
        <source>%1 runs</source>
        <translation>%1 Läufe</translation>
    </message>
    <message>
        <source>1 download</source>
        <translation>1 Download</translation>
    </message>
    <message>
        <source>%1 downloads</source>
        <translation>%1 Downloads</translation>
    </message>
    <message>
        <source>%1 over %2</source>
        <translation>%1 über %2</translation>
    </message>
    <message>
        <source> on %1</source>
        <translation> bei %1</translation>
    </message>
    <message>
        <source>%1: latest %2, average %3</source>
        <translation>%1: zuletzt %2, im Mittel %3</translation>
    </message>
    <message>
        <source>No runs in this range.</source>
        <translation>Keine Läufe in diesem Zeitraum.</translation>
    </message>
    <message>
        <source> and 1 site</source>
        <translation> und 1 Server</translation>
    </message>
    <message>
        <source> and %1 sites</source>
        <translation> und %1 Server</translation>
    </message>
    <message>
        <source>%1 of %2 from %3 to %4</source>
        <translation>%1 von %2 vom %3 bis %4</translation>
    </message>
    <message>
        <source>Download rate</source>
        <translation>Downloadrate</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Leistung</translation>
    </message>
    <message>
        <source>, hourly averages</source>
        <translation>, stündliche Mittelwerte</translation>
    </message>
    <message>
        <source>, daily averages</source>
        <translation>, tägliche Mittelwerte</translation>
    </message>
    <message>
        <source>, weekly averages</source>
        <translation>, wöchentliche Mittelwerte</translation>
    </message>
    <message>
        <source>, daily medians</source>
        <translation>, tägliche Mediane</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 am %2</translation>
    </message>
    <message>
        <source>Speed change: %1</source>
        <translation>Tempowechsel: %1</translation>
    </message>
    <message>
        <source>Speed changes: %1</source>
        <translation>Tempowechsel: %1</translation>
    </message>
    <message>
        <source>Longest gap: %1, from %2 to %3</source>
        <translation>Längste Lücke: %1, vom %2 bis %3</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; ist kein gültiger Ganzzahlwert</translation>
    </message>
</context>
<context>
    <name>Latency</name>
    <message>
        <source>some queueing</source>
        <translation>etwas Stau in der Warteschlange</translation>
    </message>
    <message>
        <source>your line queues under load; a router with smart queue management (fq_codel, cake) helps</source>
        <translation>Ihre Leitung staut unter Last; ein Router mit klugem Warteschlangen-Management (fq_codel, cake) hilft</translation>
    </message>
    <message>
        <source>Latency: %1 ms idle, %2 ms under load</source>
        <translation>Latenz: %1 ms im Leerlauf, %2 ms unter Last</translation>
    </message>
    <message>
        <source> (responsiveness %1 RPM)</source>
        <translation> (Reaktionsfähigkeit %1 RPM)</translation>
    </message>
    <message>
        <source>Site %1: no latency probe was answered (%2).</source>
        <translation>Server %1: Keine Latenzprobe wurde beantwortet (%2).</translation>
    </message>
</context>
<context>
    <name>Links</name>
    <message>
        <source>Your Web Browser could not be found.<byte value="xd"/>Would you like to locate the file yourself?</source>
        <translation>Ihr Webbrowser wurde nicht gefunden.<byte value="xd"/>Möchten Sie das Programm selbst suchen?</translation>
    </message>
    <message>
        <source>Locate Web Browser</source>
        <translation>Webbrowser suchen</translation>
    </message>
</context>
<context>
    <name>LogColumns</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Dienst</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Leistung</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Group %</source>
        <translation>Gruppe %</translation>
    </message>
    <message>
        <source>Tweak</source>
        <translation>Tuning</translation>
    </message>
</context>
<context>
    <name>LogListModel</name>
    <message>
        <source>Speed: %1 bit/s</source>
        <translation>Tempo: %1 bit/s</translation>
    </message>
</context>
<context>
    <name>MeasurementPage</name>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Whole file</source>
        <translation>Ganze Datei</translation>
    </message>
    <message>
        <source>10 s</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>15 s</source>
        <translation>15 s</translation>
    </message>
    <message>
        <source>20 s</source>
        <translation>20 s</translation>
    </message>
    <message>
        <source>30 s</source>
        <translation>30 s</translation>
    </message>
    <message>
        <source>A far site or a fast line needs several connections at once to show what your line carries, and a download long enough to time. Automatic is one download of the whole file below 20 Mbit/s, and eight connections for 15 seconds from 20 Mbit/s up.</source>
        <translation>Ein ferner Server oder eine schnelle Leitung braucht mehrere Verbindungen zugleich, um zu zeigen, was Ihre Leitung schafft, und einen Download, der lang genug zum Messen ist. Automatisch heißt: unter 20 Mbit/s ein Download der ganzen Datei, ab 20 Mbit/s acht Verbindungen für 15 Sekunden.</translation>
    </message>
    <message>
        <source>Connections per site</source>
        <translation>Verbindungen je Server</translation>
    </message>
    <message>
        <source>Stop each download after</source>
        <translation>Jeden Download beenden nach</translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation>Messung</translation>
    </message>
    <message>
        <source>Measure latency (idle and under load)</source>
        <translation>Latenz messen (im Leerlauf und unter Last)</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>Close the active dial-up connection?</source>
        <translation>Die aktive DFÜ-Verbindung trennen?</translation>
    </message>
</context>
<context>
    <name>ResultText</name>
    <message>
        <source>Your connection performance is: %1%</source>
        <translation>Ihre Verbindungsleistung: %1 %</translation>
    </message>
    <message>
        <source>I&apos;m real sorry bud, your connection performance is very poor. Speak with your ISP because you&apos;re worth more than this! </source>
        <translation>Tut mir echt leid, Kumpel, Ihre Verbindung ist sehr schwach. Reden Sie mit Ihrem Provider, denn Sie verdienen mehr als das! </translation>
    </message>
    <message>
        <source>You&apos;re getting reasonable performance but things could be better.  Try different download times and I&apos;ll test again.</source>
        <translation>Ihre Leistung ist ordentlich, aber da geht noch mehr.  Probieren Sie andere Download-Zeiten, dann teste ich noch einmal.</translation>
    </message>
    <message>
        <source>Don&apos;t touch a thing dude!  You&apos;re getting the best net performance your money can buy.  This time, this day is good for you!</source>
        <translation>Nichts anfassen, Kumpel!  Sie bekommen die beste Netzleistung, die man für Geld kaufen kann.  Diese Uhrzeit, dieser Tag passt für Sie!</translation>
    </message>
    <message>
        <source>Hey, you&apos;re conection performance ain&apos;t too bad but try my tweaker for even better results.</source>
        <translation>Hey, Ihre Verbindung ist gar nicht übel, aber probieren Sie mein Tuning für noch bessere Ergebnisse.</translation>
    </message>
    <message>
        <source>Quorizing Results. Please wait...</source>
        <translation>Ergebnisse werden quorisiert. Bitte warten...</translation>
    </message>
    <message>
        <source>I&apos;m processing the results.  My math is pretty good but there&apos;s lots of figures so it&apos;ll take me a second or so - please be patient.</source>
        <translation>Ich werte die Ergebnisse aus.  Rechnen kann ich gut, aber es sind viele Zahlen, das dauert eine Sekunde oder so - bitte etwas Geduld.</translation>
    </message>
</context>
<context>
    <name>Run</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Please select at least one download site.<byte value="xd"/>Would you like to do this now?</source>
        <translation>Bitte wählen Sie mindestens einen Download-Server.<byte value="xd"/>Möchten Sie das jetzt tun?</translation>
    </message>
    <message>
        <source>Hi!  Please check you connection because I got the following
<byte value="xd"/>message whilst trying to quorize:
<byte value="xd"/>
<byte value="xd"/></source>
        <translation>Hallo!  Bitte prüfen Sie Ihre Verbindung, denn beim Quorisieren
<byte value="xd"/>bekam ich folgende Meldung:
<byte value="xd"/>
<byte value="xd"/></translation>
    </message>
    <message>
        <source>the server sent an empty test file</source>
        <translation>der Server schickte eine leere Testdatei</translation>
    </message>
    <message>
        <source>Some downloads were too short for a reliable rating: choose a group with larger files.</source>
        <translation>Einige Downloads waren zu kurz für eine verlässliche Bewertung: Wählen Sie eine Gruppe mit größeren Dateien.</translation>
    </message>
    <message>
        <source>Site %1 is far away (round trip %2 ms): distance limits one download more than your line does.</source>
        <translation>Server %1 ist weit entfernt (Umlaufzeit %2 ms): Die Entfernung bremst einen Download stärker als Ihre Leitung.</translation>
    </message>
    <message>
        <source>Site %1 sent the whole file instead of byte ranges: it was measured over one connection.</source>
        <translation>Server %1 schickte die ganze Datei statt Byte-Bereichen: Er wurde über eine Verbindung gemessen.</translation>
    </message>
    <message>
        <source>Site %1: the server allowed %2 of %3 connections.</source>
        <translation>Server %1: Der Server erlaubte %2 von %3 Verbindungen.</translation>
    </message>
    <message>
        <source>Site %1: %2 of %3 connections stalled.</source>
        <translation>Server %1: %2 von %3 Verbindungen blieben hängen.</translation>
    </message>
    <message>
        <source>Site %1: %2.</source>
        <translation>Server %1: %2.</translation>
    </message>
    <message>
        <source>Site %1 rated %2 %, %3 points below the best site of the group (round trip %4 ms): the site or its distance limits it, not your line.</source>
        <translation>Server %1 erreichte %2 %, %3 Punkte unter dem besten Server der Gruppe (Umlaufzeit %4 ms): Es bremst der Server oder seine Entfernung, nicht Ihre Leitung.</translation>
    </message>
</context>
<context>
    <name>SiteListModel</name>
    <message>
        <source>, from %1</source>
        <translation>, von %1</translation>
    </message>
</context>
<context>
    <name>SpeedQuestion</name>
    <message>
        <source>Your line delivered %1, faster than the connect speed of %2 set in Quorizer. Use %3, the nearest listed speed at or above it, as your connect speed?</source>
        <translation>Ihre Leitung lieferte %1, schneller als das in Quorizer eingestellte Verbindungstempo von %2. %3, das nächste gelistete Tempo auf oder über diesem Wert, als Verbindungstempo verwenden?</translation>
    </message>
</context>
<context>
    <name>TextInput</name>
    <message>
        <source>&quot;%1&quot; cannot be stored: Quorizer&apos;s files hold only characters of the Western European (Windows-1252) character set, on one line.</source>
        <translation>&quot;%1&quot; kann nicht gespeichert werden: Die Dateien von Quorizer fassen nur Zeichen des westeuropäischen Zeichensatzes (Windows-1252), in einer Zeile.</translation>
    </message>
</context>
<context>
    <name>TfmAbout</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Quorizer</source>
        <translation>Quorizer</translation>
    </message>
    <message>
        <source>1.0</source>
        <translation>1.0</translation>
    </message>
    <message>
        <source>Turbo charge your net connection</source>
        <translation>Turbo für Ihre Netzverbindung</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The Quorizer dial at full speed</source>
        <translation>Die Quorizer-Anzeige auf Höchsttempo</translation>
    </message>
    <message>
        <source>About Quorizer</source>
        <translation>Über Quorizer</translation>
    </message>
    <message>
        <source>Version 1.0</source>
        <translation>Version 1.0</translation>
    </message>
</context>
<context>
    <name>TfmConfigure</name>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Download Sites</source>
        <translation>Download-Server</translation>
    </message>
    <message>
        <source>Site Details</source>
        <translation>Server-Angaben</translation>
    </message>
    <message>
        <source>For more accurate performance statistics, Quorizer can download from a range of different sites in a group you specify.</source>
        <translation>Für genauere Leistungszahlen kann Quorizer von mehreren Servern einer Gruppe laden, die Sie festlegen.</translation>
    </message>
    <message>
        <source>Group:</source>
        <translation>Gruppe:</translation>
    </message>
    <message>
        <source>&amp;Modify Group Names...</source>
        <translation>Gruppennamen &amp;ändern...</translation>
    </message>
    <message>
        <source>Choose the sites you wish to include in your performance tests.  Quorizer will connect to each of these sites to gather performance figures.</source>
        <translation>Wählen Sie die Server für Ihre Leistungstests.  Quorizer verbindet sich mit jedem davon, um Leistungszahlen zu sammeln.</translation>
    </message>
    <message>
        <source>&amp;Add More Sites...</source>
        <translation>&amp;Weitere Server hinzufügen...</translation>
    </message>
    <message>
        <source>Connection Details</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Quorizer can monitor all connection types, including dialup, cable, DSL and Proxy Server.  For dialup connections, Quorizer can detect your connect speed or you can specify the speed below.</source>
        <translation>Quorizer überwacht alle Verbindungsarten, auch DFÜ, Kabel, DSL und Proxyserver.  Bei DFÜ erkennt Quorizer Ihr Verbindungstempo, oder Sie geben es unten an.</translation>
    </message>
    <message>
        <source>Connect speed:</source>
        <translation>Verbindungstempo:</translation>
    </message>
    <message>
        <source>&amp;Add Speed...</source>
        <translation>Tempo &amp;hinzufügen...</translation>
    </message>
    <message>
        <source>Proxy Settings</source>
        <translation>Proxy-Einstellungen</translation>
    </message>
    <message>
        <source>If you connect to the internet via a proxy server, Quorizer can still calculate your connection performance.  Simply complete the connection details below to start proxy server monitoring.</source>
        <translation>Auch wenn Sie über einen Proxyserver ins Internet gehen, kann Quorizer Ihre Verbindungsleistung ermitteln.  Füllen Sie einfach die Angaben unten aus.</translation>
    </message>
    <message>
        <source>Monitor through proxy server</source>
        <translation>Über Proxyserver messen</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Download sites pinned on the globe</source>
        <translation>Download-Server, auf dem Globus markiert</translation>
    </message>
    <message>
        <source>The connect speed dial</source>
        <translation>Die Tempoanzeige der Verbindung</translation>
    </message>
    <message>
        <source>Traffic to the web by way of a proxy server</source>
        <translation>Verkehr ins Web über einen Proxyserver</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Connect speed</source>
        <translation>Verbindungstempo</translation>
    </message>
    <message>
        <source>Proxy address</source>
        <translation>Proxy-Adresse</translation>
    </message>
    <message>
        <source>Proxy port</source>
        <translation>Proxy-Port</translation>
    </message>
    <message>
        <source>Download sites</source>
        <translation>Download-Server</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Standort</translation>
    </message>
    <message>
        <source>Please choose a group first: ticked sites belong to the group shown in the Group box.</source>
        <translation>Bitte wählen Sie zuerst eine Gruppe: Angehakte Server gehören zu der Gruppe im Feld Gruppe.</translation>
    </message>
    <message>
        <source>This group already holds %1 sites, as many as a group can hold. Untick a site before you add another.</source>
        <translation>Diese Gruppe hat schon %1 Server, so viele, wie eine Gruppe fasst. Entfernen Sie einen Haken, bevor Sie einen weiteren setzen.</translation>
    </message>
    <message>
        <source>We are currently improving site availability.  Please email us for further information.</source>
        <translation>Wir bauen das Angebot an Servern gerade aus.  Schreiben Sie uns für weitere Informationen.</translation>
    </message>
    <message>
        <source>Would you like to do this now?</source>
        <translation>Möchten Sie das jetzt tun?</translation>
    </message>
    <message>
        <source>New connect speed</source>
        <translation>Neues Verbindungstempo</translation>
    </message>
    <message>
        <source>Enter speed</source>
        <translation>Tempo eingeben</translation>
    </message>
    <message>
        <source>Auto Detect</source>
        <translation>Automatisch erkennen</translation>
    </message>
    <message>
        <source>%1 bit/s</source>
        <translation>%1 bit/s</translation>
    </message>
</context>
<context>
    <name>TfmGroups</name>
    <message>
        <source>Quorizer Analysis Groups</source>
        <translation>Quorizer-Analysegruppen</translation>
    </message>
    <message>
        <source>Group Details</source>
        <translation>Gruppen</translation>
    </message>
    <message>
        <source>Quorizer offers real analysis power by providing group downloads.  You can add, edit and delete your group descriptions below.</source>
        <translation>Mit Gruppen-Downloads bietet Quorizer echte Analysekraft.  Unten können Sie Ihre Gruppen hinzufügen, bearbeiten und löschen.</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>%1 Group already created.</source>
        <translation>%1 Gruppe gibt es schon.</translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation>Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>Enter Group description</source>
        <translation>Gruppenname eingeben</translation>
    </message>
    <message>
        <source>Edit Group</source>
        <translation>Gruppe bearbeiten</translation>
    </message>
    <message>
        <source>Can&apos;t delete Default Group</source>
        <translation>Default Group kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>%1 löschen?</translation>
    </message>
</context>
<context>
    <name>TfmMain</name>
    <message>
        <source>Quorizer </source>
        <translation>Quorizer </translation>
    </message>
    <message>
        <source>Quorizer Web</source>
        <translation>Quorizer im Web</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Startseite</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Configure Quorizer</source>
        <translation>Quorizer konfigurieren</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Quorizer</source>
        <translation>Quorizer</translation>
    </message>
    <message>
        <source>Quorize your internet connection today!</source>
        <translation>Quorisieren Sie Ihre Verbindung noch heute!</translation>
    </message>
    <message>
        <source>- Turbo-charge your virtual web journey with Quorizer </source>
        <translation>- Turbo für Ihre Reise durchs Web mit Quorizer </translation>
    </message>
    <message>
        <source>- Instantly chart your internet connection performance</source>
        <translation>- Sofort die Leistung Ihrer Verbindung im Diagramm</translation>
    </message>
    <message>
        <source>- Tweak your dialup internet settings for extra speed</source>
        <translation>- Tunen Sie Ihre DFÜ-Einstellungen für mehr Tempo</translation>
    </message>
    <message>
        <source>- Optimize your Internet Service Provider connection</source>
        <translation>- Holen Sie mehr aus Ihrem Provider heraus</translation>
    </message>
    <message>
        <source>Better connection information.</source>
        <translation>Bessere Verbindungsinfos.</translation>
    </message>
    <message>
        <source>- works with all connection types</source>
        <translation>- für alle Verbindungsarten</translation>
    </message>
    <message>
        <source>modem, cable, DSL, even T1</source>
        <translation>Modem, Kabel, DSL, sogar T1</translation>
    </message>
    <message>
        <source>- offers handy tips and advice</source>
        <translation>- mit praktischen Tipps und Ratschlägen</translation>
    </message>
    <message>
        <source>Click the analyze button and watch Quorizer travel a five continent web journey in search of the very best internet connection performance.</source>
        <translation>Klicken Sie auf Quorisieren und sehen Sie zu, wie Quorizer auf der Suche nach der allerbesten Verbindungsleistung über fünf Kontinente reist.</translation>
    </message>
    <message>
        <source>Downloading test file...</source>
        <translation>Testdatei wird geladen...</translation>
    </message>
    <message>
        <source>0% complete.</source>
        <translation>0 % erledigt.</translation>
    </message>
    <message>
        <source>0                            25                               50                             75                            100</source>
        <translation>0                            25                               50                             75                            100</translation>
    </message>
    <message>
        <source>I&apos;m downloading so don&apos;t touch that dial.  And remember, to get an accurate measure, I need exclusive bandwidth access.</source>
        <translation>Ich lade gerade, also Finger weg vom Regler.  Und denken Sie daran: Für eine genaue Messung brauche ich die Leitung ganz für mich.</translation>
    </message>
    <message>
        <source>Quorizing Results. Please wait...</source>
        <translation>Ergebnisse werden quorisiert. Bitte warten...</translation>
    </message>
    <message>
        <source>&amp;Quorize</source>
        <translation>&amp;Quorisieren</translation>
    </message>
    <message>
        <source>&amp;Report</source>
        <translation>&amp;Bericht</translation>
    </message>
    <message>
        <source>Have an idea for the next version of Quorizer? We would love to hear it. Send it to:</source>
        <translation>Eine Idee für die nächste Version von Quorizer? Wir freuen uns darauf. Schicken Sie sie an:</translation>
    </message>
    <message>
        <source>ideas@quorizer.com</source>
        <translation>ideas@quorizer.com</translation>
    </message>
    <message>
        <source>&amp;Tweak</source>
        <translation>&amp;Tunen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Configure Quorizer...</source>
        <translation>Quorizer &amp;konfigurieren...</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>&amp;Quorizer Web...</source>
        <translation>&amp;Quorizer im Web...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über...</translation>
    </message>
    <message>
        <source>&amp;Quick Help...</source>
        <translation>&amp;Kurzhilfe...</translation>
    </message>
    <message>
        <source>The smiley downloading</source>
        <translation>Der Smiley beim Laden</translation>
    </message>
    <message>
        <source>The smiley in the rain: a very poor result</source>
        <translation>Der Smiley im Regen: ein sehr schwaches Ergebnis</translation>
    </message>
    <message>
        <source>The smiley holding out a hand so-so: a reasonable result</source>
        <translation>Der Smiley mit Geht-so-Hand: ein ordentliches Ergebnis</translation>
    </message>
    <message>
        <source>The smiley with a thumb up: a fairly good result</source>
        <translation>Der Smiley mit Daumen hoch: ein recht gutes Ergebnis</translation>
    </message>
    <message>
        <source>The smiley with both arms up: a very good result</source>
        <translation>Der Smiley mit beiden Armen hoch: ein sehr gutes Ergebnis</translation>
    </message>
    <message>
        <source>Tool bar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>The Quorizer dial at full speed</source>
        <translation>Die Quorizer-Anzeige auf Höchsttempo</translation>
    </message>
    <message>
        <source>The smiley riding the globe round the web</source>
        <translation>Der Smiley reitet auf dem Globus durchs Web</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Download-Fortschritt</translation>
    </message>
    <message>
        <source>Connection performance</source>
        <translation>Verbindungsleistung</translation>
    </message>
    <message>
        <source>Scale from 0 to 100 percent</source>
        <translation>Skala von 0 bis 100 Prozent</translation>
    </message>
    <message>
        <source>&amp;Show Quorizer</source>
        <translation>Quorizer &amp;anzeigen</translation>
    </message>
    <message>
        <source>E&amp;xit Quorizer</source>
        <translation>Quorizer &amp;beenden</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>TfmQuickHelp</name>
    <message>
        <source>Quorizer Quick Help</source>
        <translation>Quorizer-Kurzhilfe</translation>
    </message>
    <message>
        <source>Help Me!</source>
        <translation>Hilfe!</translation>
    </message>
    <message>
        <source>Quick Help</source>
        <translation>Kurzhilfe</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Quorizer&apos;s Mission</source>
        <translation>Die Mission von Quorizer</translation>
    </message>
    <message>
        <source>Quorizer Tests - speed of your immediate log-on session. This varies </source>
        <translation>Quorizer testet - das Tempo Ihrer aktuellen Sitzung im Netz. Es hängt </translation>
    </message>
    <message>
        <source>depending upon your personal hardware, connection to the web and </source>
        <translation>von Ihrer eigenen Hardware, Ihrer Verbindung ins Web und </translation>
    </message>
    <message>
        <source>the current &apos;web traffic&apos;. </source>
        <translation>dem gerade herrschenden &apos;Web-Verkehr&apos; ab. </translation>
    </message>
    <message>
        <source>Quorizer Logs - comprehensive connection details to a file. These </source>
        <translation>Quorizer protokolliert - ausführliche Verbindungsdaten in einer Datei. Diese </translation>
    </message>
    <message>
        <source>details can be viewed in the reporting section and easily analysed by </source>
        <translation>Daten sehen Sie im Bericht und werten sie leicht aus, indem Sie </translation>
    </message>
    <message>
        <source>clicking on the column header (such as date or performance, etc). </source>
        <translation>auf eine Spaltenüberschrift klicken (etwa Datum oder Leistung). </translation>
    </message>
    <message>
        <source>Once sorted the results can highlight your optimum connection.</source>
        <translation>Sortiert zeigen die Ergebnisse Ihre beste Verbindung.</translation>
    </message>
    <message>
        <source>Quorizer Tweaks - available to optimize your hardware. Tweaking </source>
        <translation>Quorizer tunt - um Ihre Hardware zu optimieren. Das Tuning </translation>
    </message>
    <message>
        <source>can improve your personal hardware connection. The mid-point is </source>
        <translation>kann die Verbindung Ihrer Hardware verbessern. Die Mitte ist </translation>
    </message>
    <message>
        <source>your initial computer setting and before any changes are effective a </source>
        <translation>die Ausgangseinstellung Ihres Computers, und bevor Änderungen wirken, ist ein </translation>
    </message>
    <message>
        <source>computer reset is necessary.</source>
        <translation>Neustart nötig.</translation>
    </message>
    <message>
        <source>Quorizer Saves - your time by easily highlighting your best </source>
        <translation>Quorizer spart - Ihnen Zeit, indem es Ihre beste Verbindung </translation>
    </message>
    <message>
        <source>connection.</source>
        <translation>einfach hervorhebt.</translation>
    </message>
    <message>
        <source>Start today, find out your ideal connection and stop wasting time!</source>
        <translation>Fangen Sie heute an, finden Sie Ihre ideale Verbindung und verschwenden Sie keine Zeit mehr!</translation>
    </message>
</context>
<context>
    <name>TfmReport</name>
    <message>
        <source>Quorizer Report</source>
        <translation>Quorizer-Bericht</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Sort</source>
        <translation>&amp;Sortieren</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Next Tip &gt;&gt;</source>
        <translation>Nächster Tipp &gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt; Previous Tip</source>
        <translation>&lt;&lt; Voriger Tipp</translation>
    </message>
    <message>
        <source>Performance List</source>
        <translation>Leistungsliste</translation>
    </message>
    <message>
        <source>Download Site URL:</source>
        <translation>URL des Servers:</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>Download Location:</source>
        <translation>Standort:</translation>
    </message>
    <message>
        <source>Sample File Size:</source>
        <translation>Größe der Testdatei:</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Clear Log</source>
        <translation>Protokoll l&amp;eeren</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
    </message>
    <message>
        <source>&amp;Date</source>
        <translation>&amp;Datum</translation>
    </message>
    <message>
        <source>Da&amp;y</source>
        <translation>&amp;Tag</translation>
    </message>
    <message>
        <source>&amp;Time</source>
        <translation>&amp;Uhrzeit</translation>
    </message>
    <message>
        <source>S&amp;ervice</source>
        <translation>D&amp;ienst</translation>
    </message>
    <message>
        <source>S&amp;peed</source>
        <translation>T&amp;empo</translation>
    </message>
    <message>
        <source>Pe&amp;rformance</source>
        <translation>&amp;Leistung</translation>
    </message>
    <message>
        <source>&amp;Group</source>
        <translation>G&amp;ruppe</translation>
    </message>
    <message>
        <source>Group &amp;%</source>
        <translation>Gruppe &amp;%</translation>
    </message>
    <message>
        <source>T&amp;weak</source>
        <translation>Tu&amp;ning</translation>
    </message>
    <message>
        <source>Performance list</source>
        <translation>Leistungsliste</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>The smiley holding up a bright idea</source>
        <translation>Der Smiley mit einer zündenden Idee</translation>
    </message>
    <message>
        <source> - %1 milliseconds to sort</source>
        <translation> - %1 Millisekunden zum Sortieren</translation>
    </message>
    <message>
        <source>Delete the run of %1 on %2 at %3 (%4)?</source>
        <translation>Den Lauf von %1 am %2 um %3 (%4) löschen?</translation>
    </message>
    <message>
        <source>1 line</source>
        <translation>1 Zeile</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 Zeilen</translation>
    </message>
    <message>
        <source>Clear your connection log?</source>
        <translation>Ihr Verbindungsprotokoll leeren?</translation>
    </message>
    <message>
        <source>????? No records to view ?????</source>
        <translation>????? Keine Einträge vorhanden ?????</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>SVG drawings (*.svg)</source>
        <translation>SVG-Zeichnungen (*.svg)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Export Chart</source>
        <translation>Diagramm exportieren</translation>
    </message>
    <message>
        <source>Export Log</source>
        <translation>Protokoll exportieren</translation>
    </message>
    <message>
        <source>Quorizer chart.png</source>
        <translation>Quorizer-Diagramm.png</translation>
    </message>
    <message>
        <source>Quorizer log.csv</source>
        <translation>Quorizer-Protokoll.csv</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 gibt es schon.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Hi.  It&apos;s easy to sort your log entries.  Just click on any of the headings to quickly order by column entry.  Click the heading again to sort in the opposite direction.  Or use the Sort menu (Alt+S).</source>
        <translation>Hallo.  Ihre Einträge zu sortieren ist leicht.  Klicken Sie einfach auf eine Überschrift, um nach dieser Spalte zu ordnen.  Ein zweiter Klick sortiert andersherum.  Oder nehmen Sie das Menü Sortieren (Alt+S).</translation>
    </message>
    <message>
        <source>The area at the bottom of this screen gives more detailed connection information. These details include the number of bytes transferred, download site location and tweak settings.</source>
        <translation>Unten im Fenster stehen genauere Angaben zur Verbindung: die übertragenen Bytes, der Standort des Servers und die Tuning-Einstellung.</translation>
    </message>
    <message>
        <source>I can download from many sites to get accurate performance figures and you can create groups containing download sites.  The group figure is the overall performance for all sites in the group.</source>
        <translation>Ich kann von vielen Servern laden, um genaue Leistungszahlen zu bekommen, und Sie können Gruppen von Servern anlegen.  Der Gruppenwert ist die Gesamtleistung aller Server der Gruppe.</translation>
    </message>
    <message>
        <source>If you&apos;re not using a dialup connection to get online then your service entry will say something like &quot;Direct Connection&quot; and you may need to set your maximum connection speed manually.</source>
        <translation>Wenn Sie nicht per DFÜ online gehen, steht beim Dienst etwa &quot;Direct Connection&quot;, und Sie müssen Ihr höchstes Verbindungstempo vielleicht von Hand einstellen.</translation>
    </message>
    <message>
        <source>%1 damaged lines are kept as they are</source>
        <translation>%1 beschädigte Zeilen bleiben, wie sie sind</translation>
    </message>
    <message>
        <source>Choose a single run to delete it</source>
        <translation>Wählen Sie einen einzelnen Lauf, um ihn zu löschen</translation>
    </message>
</context>
<context>
    <name>TfmTweak</name>
    <message>
        <source>Tweak</source>
        <translation>Tuning</translation>
    </message>
    <message>
        <source>Quorizer allows you to modify your Dial-Up settings and greatly improve network performance.  Make your modifications by adjusting the slider.</source>
        <translation>Mit Quorizer ändern Sie Ihre DFÜ-Einstellungen und steigern die Netzleistung deutlich.  Stellen Sie dazu den Schieberegler ein.</translation>
    </message>
    <message>
        <source>&amp;Tweak</source>
        <translation>&amp;Tunen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Three sliders set to taste</source>
        <translation>Drei Regler nach Geschmack eingestellt</translation>
    </message>
    <message>
        <source>Tweak level</source>
        <translation>Tuning-Stufe</translation>
    </message>
    <message>
        <source>Tweak Value: %1</source>
        <translation>Tuning-Wert: %1</translation>
    </message>
    <message>
        <source>Your settings will be altered after rebooting your computer.</source>
        <translation>Ihre Einstellungen ändern sich nach einem Neustart des Computers.</translation>
    </message>
</context>
<context>
    <name>TimeOfDayView</name>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Time of day</source>
        <translation>Tageszeit</translation>
    </message>
    <message>
        <source>%1 %2:00–%3:00</source>
        <translation>%1 %2:00–%3:00</translation>
    </message>
    <message>
        <source>%1: no runs</source>
        <translation>%1: keine Läufe</translation>
    </message>
    <message>
        <source>%1: median %2 over 1 run</source>
        <translation>%1: Median %2 über 1 Lauf</translation>
    </message>
    <message>
        <source>%1: median %2 over %3 runs</source>
        <translation>%1: Median %2 über %3 Läufe</translation>
    </message>
    <message>
        <source>Median by weekday and hour</source>
        <translation>Median nach Wochentag und Stunde</translation>
    </message>
    <message>
        <source>No runs in this range</source>
        <translation>Keine Läufe in diesem Zeitraum</translation>
    </message>
</context>
</TS>
