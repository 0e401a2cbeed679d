<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>AnalysisRun</name>
    <message>
        <source>%1% complete.</source>
        <translation>%1 % effectué.</translation>
    </message>
</context>
<context>
    <name>ChartData</name>
    <message>
        <source>Date: %1 (%2)</source>
        <translation>Date : %1 (%2)</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Heure : %1</translation>
    </message>
    <message>
        <source>Group: %1</source>
        <translation>Groupe : %1</translation>
    </message>
    <message>
        <source>Site: %1</source>
        <translation>Site : %1</translation>
    </message>
    <message>
        <source>Sites: %1</source>
        <translation>Sites : %1</translation>
    </message>
    <message>
        <source>Group: %1 (%2%)</source>
        <translation>Groupe : %1 (%2 %)</translation>
    </message>
    <message>
        <source>Site: %1 (%2)</source>
        <translation>Site : %1 (%2)</translation>
    </message>
    <message>
        <source>Service: %1</source>
        <translation>Connexion : %1</translation>
    </message>
    <message>
        <source>Speed: %1</source>
        <translation>Vitesse : %1</translation>
    </message>
    <message>
        <source>Performance: %1%</source>
        <translation>Performance : %1 %</translation>
    </message>
    <message>
        <source>Tweak: %1</source>
        <translation>Réglage : %1</translation>
    </message>
    <message>
        <source>Hour: %1 %2:00 – %3:00</source>
        <translation>Heure : %1 %2:00 – %3:00</translation>
    </message>
    <message>
        <source>Day: %1 (%2)</source>
        <translation>Jour : %1 (%2)</translation>
    </message>
    <message>
        <source>Week from: %1 (Monday)</source>
        <translation>Semaine du : %1 (lundi)</translation>
    </message>
    <message>
        <source>Average: %1 (lowest %2, highest %3)</source>
        <translation>Moyenne : %1 (minimum %2, maximum %3)</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Mesures : %1</translation>
    </message>
    <message>
        <source>Lines: %1</source>
        <translation>Lignes : %1</translation>
    </message>
    <message>
        <source>(no group)</source>
        <translation>(aucun groupe)</translation>
    </message>
    <message>
        <source>Download rate: %1</source>
        <translation>Débit : %1</translation>
    </message>
    <message>
        <source>Median: %1 (10th percentile %2, 90th percentile %3)</source>
        <translation>Médiane : %1 (10e centile %2, 90e centile %3)</translation>
    </message>
    <message>
        <source>Span: %1 – %2</source>
        <translation>Période : %1 – %2</translation>
    </message>
    <message>
        <source>Plan: %1</source>
        <translation>Abonnement : %1</translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 à partir du %2</translation>
    </message>
    <message>
        <source>Plans: %1</source>
        <translation>Abonnements : %1</translation>
    </message>
    <message>
        <source>Few runs: under half the usual %1</source>
        <translation>Peu de mesures : moins de la moitié des %1 habituelles</translation>
    </message>
    <message>
        <source>Partial: the line&apos;s records cover only part of it</source>
        <translation>Partiel : les entrées de la ligne n&apos;en couvrent qu&apos;une partie</translation>
    </message>
    <message>
        <source>, then </source>
        <translation>, puis </translation>
    </message>
</context>
<context>
    <name>ChartPage</name>
    <message>
        <source>Group:</source>
        <translation>Groupe :</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Afficher :</translation>
    </message>
    <message>
        <source>Performance (%)</source>
        <translation>Performance (%)</translation>
    </message>
    <message>
        <source>Download rate (Mbit/s)</source>
        <translation>Débit (Mbit/s)</translation>
    </message>
    <message>
        <source>Average:</source>
        <translation>Moyenne :</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Par heure</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Par jour</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Par semaine</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Période :</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tout</translation>
    </message>
    <message>
        <source>Last 24 hours</source>
        <translation>Dernières 24 heures</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>7 derniers jours</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>30 derniers jours</translation>
    </message>
    <message>
        <source>100 % (nominal speed)</source>
        <translation>100 % (vitesse nominale)</translation>
    </message>
    <message>
        <source>Connect speed change</source>
        <translation>Changement de vitesse de connexion</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Tous les groupes</translation>
    </message>
    <message>
        <source>1 record with a date outside 1990 – today is not drawn</source>
        <translation>1 entrée datée hors de 1990 – aujourd&apos;hui n&apos;est pas tracée</translation>
    </message>
    <message>
        <source>%1 records with dates outside 1990 – today are not drawn</source>
        <translation>%1 entrées datées hors de 1990 – aujourd&apos;hui ne sont pas tracées</translation>
    </message>
    <message>
        <source>Quorizer performance chart</source>
        <translation>Graphique de performance Quorizer</translation>
    </message>
    <message>
        <source>Performance Chart</source>
        <translation>Graphique</translation>
    </message>
    <message>
        <source>No records to chart yet: press Quorize in the main window.</source>
        <translation>Rien à tracer pour l&apos;instant : appuyez sur Quoriser dans la fenêtre principale.</translation>
    </message>
    <message>
        <source>&amp;Fit all values</source>
        <translation>Afficher toutes les &amp;valeurs</translation>
    </message>
    <message>
        <source>Scale the value axis to the highest value instead of the bulk of them</source>
        <translation>Étendre l&apos;axe des valeurs jusqu&apos;à la plus haute valeur plutôt qu&apos;à la masse des valeurs</translation>
    </message>
    <message>
        <source>View:</source>
        <translation>Vue :</translation>
    </message>
    <message>
        <source>Over time</source>
        <translation>Dans le temps</translation>
    </message>
    <message>
        <source>Time of day</source>
        <translation>Heure du jour</translation>
    </message>
    <message>
        <source>Daily percentiles</source>
        <translation>Centiles par jour</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>Abonnement</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Légende</translation>
    </message>
    <message>
        <source>Download rate (kbit/s)</source>
        <translation>Débit (kbit/s)</translation>
    </message>
    <message>
        <source>Partial</source>
        <translation>Partiel</translation>
    </message>
    <message>
        <source>Few runs</source>
        <translation>Peu de mesures</translation>
    </message>
    <message>
        <source>&amp;Only this site</source>
        <translation>&amp;Seulement ce site</translation>
    </message>
    <message>
        <source>&amp;Only this group</source>
        <translation>&amp;Seulement ce groupe</translation>
    </message>
    <message>
        <source>Show &amp;all lines</source>
        <translation>&amp;Afficher toutes les lignes</translation>
    </message>
    <message>
        <source>%1 averages</source>
        <translation>moyennes : %1</translation>
    </message>
    <message>
        <source>no averages</source>
        <translation>sans moyennes</translation>
    </message>
    <message>
        <source>Quorizer performance chart: %1, %2 – %3, %4, %5</source>
        <translation>Graphique de performance Quorizer : %1, %2 – %3, %4, %5</translation>
    </message>
</context>
<context>
    <name>ChartSummary</name>
    <message>
        <source>No records to chart yet.</source>
        <translation>Rien à tracer pour l&apos;instant.</translation>
    </message>
    <message>
        <source>1 group</source>
        <translation>1 groupe</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation>%1 groupes</translation>
    </message>
    <message>
        <source>1 run</source>
        <translation>1 mesure</translation>
    </message>
    <message>
        <source>%1 runs</source>
        <translation>%1 mesures</translation>
    </message>
    <message>
        <source>1 download</source>
        <translation>1 téléchargement</translation>
    </message>
    <message>
        <source>%1 downloads</source>
        <translation>%1 téléchargements</translation>
    </message>
    <message>
        <source>%1 over %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source> on %1</source>
        <translation> à %1</translation>
    </message>
    <message>
        <source>%1: latest %2, average %3</source>
        <translation>%1 : dernière %2, moyenne %3</translation>
    </message>
    <message>
        <source>No runs in this range.</source>
        <translation>Aucune mesure sur cette période.</translation>
    </message>
    <message>
        <source> and 1 site</source>
        <translation> et 1 site</translation>
    </message>
    <message>
        <source> and %1 sites</source>
        <translation> et %1 sites</translation>
    </message>
    <message>
        <source>%1 of %2 from %3 to %4</source>
        <translation>%1 de %2 du %3 au %4</translation>
    </message>
    <message>
        <source>Download rate</source>
        <translation>Débit</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Performance</translation>
    </message>
    <message>
        <source>, hourly averages</source>
        <translation>, moyennes par heure</translation>
    </message>
    <message>
        <source>, daily averages</source>
        <translation>, moyennes par jour</translation>
    </message>
    <message>
        <source>, weekly averages</source>
        <translation>, moyennes par semaine</translation>
    </message>
    <message>
        <source>, daily medians</source>
        <translation>, médianes par jour</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 le %2</translation>
    </message>
    <message>
        <source>Speed change: %1</source>
        <translation>Changement de vitesse : %1</translation>
    </message>
    <message>
        <source>Speed changes: %1</source>
        <translation>Changements de vitesse : %1</translation>
    </message>
    <message>
        <source>Longest gap: %1, from %2 to %3</source>
        <translation>Plus long trou : %1, du %2 au %3</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; n&apos;est pas un nombre entier valide</translation>
    </message>
</context>
<context>
    <name>Latency</name>
    <message>
        <source>some queueing</source>
        <translation>un peu de file d&apos;attente</translation>
    </message>
    <message>
        <source>your line queues under load; a router with smart queue management (fq_codel, cake) helps</source>
        <translation>votre ligne fait la queue sous charge ; un routeur à gestion de file intelligente (fq_codel, cake) aide</translation>
    </message>
    <message>
        <source>Latency: %1 ms idle, %2 ms under load</source>
        <translation>Latence : %1 ms au repos, %2 ms sous charge</translation>
    </message>
    <message>
        <source> (responsiveness %1 RPM)</source>
        <translation> (réactivité %1 RPM)</translation>
    </message>
    <message>
        <source>Site %1: no latency probe was answered (%2).</source>
        <translation>Site %1 : aucune sonde de latence n&apos;a reçu de réponse (%2).</translation>
    </message>
</context>
<context>
    <name>Links</name>
    <message>
        <source>Your Web Browser could not be found.<byte value="xd"/>Would you like to locate the file yourself?</source>
        <translation>Votre navigateur Web est introuvable.<byte value="xd"/>Voulez-vous localiser le programme vous-même ?</translation>
    </message>
    <message>
        <source>Locate Web Browser</source>
        <translation>Localiser le navigateur Web</translation>
    </message>
</context>
<context>
    <name>LogColumns</name>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Jour</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Vitesse</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Performance</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message>
        <source>Group %</source>
        <translation>Groupe %</translation>
    </message>
    <message>
        <source>Tweak</source>
        <translation>Réglage</translation>
    </message>
</context>
<context>
    <name>LogListModel</name>
    <message>
        <source>Speed: %1 bit/s</source>
        <translation>Vitesse : %1 bit/s</translation>
    </message>
</context>
<context>
    <name>MeasurementPage</name>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Whole file</source>
        <translation>Fichier entier</translation>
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
        <translation>Un site lointain ou une ligne rapide demande plusieurs connexions à la fois pour montrer ce que votre ligne transporte, et un téléchargement assez long pour être chronométré. Automatique : le fichier entier en un téléchargement sous 20 Mbit/s, huit connexions pendant 15 secondes à partir de 20 Mbit/s.</translation>
    </message>
    <message>
        <source>Connections per site</source>
        <translation>Connexions par site</translation>
    </message>
    <message>
        <source>Stop each download after</source>
        <translation>Arrêter chaque téléchargement après</translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation>Mesure</translation>
    </message>
    <message>
        <source>Measure latency (idle and under load)</source>
        <translation>Mesurer la latence (au repos et sous charge)</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>Close the active dial-up connection?</source>
        <translation>Fermer la connexion d&apos;accès à distance active ?</translation>
    </message>
</context>
<context>
    <name>ResultText</name>
    <message>
        <source>Your connection performance is: %1%</source>
        <translation>Performance de votre connexion : %1 %</translation>
    </message>
    <message>
        <source>I&apos;m real sorry bud, your connection performance is very poor. Speak with your ISP because you&apos;re worth more than this! </source>
        <translation>Vraiment désolé, mon vieux, la performance de votre connexion est très faible. Parlez-en à votre fournisseur d&apos;accès, vous valez mieux que ça ! </translation>
    </message>
    <message>
        <source>You&apos;re getting reasonable performance but things could be better.  Try different download times and I&apos;ll test again.</source>
        <translation>Votre performance est correcte, mais ça pourrait aller mieux.  Essayez d&apos;autres heures de téléchargement et je testerai à nouveau.</translation>
    </message>
    <message>
        <source>Don&apos;t touch a thing dude!  You&apos;re getting the best net performance your money can buy.  This time, this day is good for you!</source>
        <translation>Ne touchez à rien, mon vieux !  Vous avez la meilleure performance que votre argent puisse acheter.  Cette heure, ce jour vous réussissent !</translation>
    </message>
    <message>
        <source>Hey, you&apos;re conection performance ain&apos;t too bad but try my tweaker for even better results.</source>
        <translation>Hé, la performance de votre connexion n&apos;est pas mal du tout, mais essayez mon réglage pour faire encore mieux.</translation>
    </message>
    <message>
        <source>Quorizing Results. Please wait...</source>
        <translation>Quorisation des résultats. Veuillez patienter...</translation>
    </message>
    <message>
        <source>I&apos;m processing the results.  My math is pretty good but there&apos;s lots of figures so it&apos;ll take me a second or so - please be patient.</source>
        <translation>Je traite les résultats.  Je calcule plutôt bien, mais il y a beaucoup de chiffres, alors il me faut une seconde ou deux - un peu de patience.</translation>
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
        <translation>Veuillez choisir au moins un site de téléchargement.<byte value="xd"/>Voulez-vous le faire maintenant ?</translation>
    </message>
    <message>
        <source>Hi!  Please check you connection because I got the following
<byte value="xd"/>message whilst trying to quorize:
<byte value="xd"/>
<byte value="xd"/></source>
        <translation>Salut !  Vérifiez votre connexion, car j&apos;ai reçu le message
<byte value="xd"/>suivant en essayant de quoriser :
<byte value="xd"/>
<byte value="xd"/></translation>
    </message>
    <message>
        <source>the server sent an empty test file</source>
        <translation>le serveur a envoyé un fichier de test vide</translation>
    </message>
    <message>
        <source>Some downloads were too short for a reliable rating: choose a group with larger files.</source>
        <translation>Certains téléchargements étaient trop courts pour une note fiable : choisissez un groupe aux fichiers plus gros.</translation>
    </message>
    <message>
        <source>Site %1 is far away (round trip %2 ms): distance limits one download more than your line does.</source>
        <translation>Le site %1 est loin (aller-retour %2 ms) : la distance limite un téléchargement plus que votre ligne.</translation>
    </message>
    <message>
        <source>Site %1 sent the whole file instead of byte ranges: it was measured over one connection.</source>
        <translation>Le site %1 a envoyé le fichier entier au lieu de plages d&apos;octets : il a été mesuré sur une seule connexion.</translation>
    </message>
    <message>
        <source>Site %1: the server allowed %2 of %3 connections.</source>
        <translation>Site %1 : le serveur a accepté %2 connexions sur %3.</translation>
    </message>
    <message>
        <source>Site %1: %2 of %3 connections stalled.</source>
        <translation>Site %1 : %2 connexions sur %3 se sont bloquées.</translation>
    </message>
    <message>
        <source>Site %1: %2.</source>
        <translation>Site %1 : %2.</translation>
    </message>
    <message>
        <source>Site %1 rated %2 %, %3 points below the best site of the group (round trip %4 ms): the site or its distance limits it, not your line.</source>
        <translation>Le site %1 obtient %2 %, %3 points sous le meilleur site du groupe (aller-retour %4 ms) : c&apos;est le site ou sa distance qui le limite, pas votre ligne.</translation>
    </message>
</context>
<context>
    <name>SiteListModel</name>
    <message>
        <source>, from %1</source>
        <translation>, depuis %1</translation>
    </message>
</context>
<context>
    <name>SpeedQuestion</name>
    <message>
        <source>Your line delivered %1, faster than the connect speed of %2 set in Quorizer. Use %3, the nearest listed speed at or above it, as your connect speed?</source>
        <translation>Votre ligne a fourni %1, plus que la vitesse de connexion de %2 réglée dans Quorizer. Prendre %3, la vitesse de la liste la plus proche égale ou supérieure, comme vitesse de connexion ?</translation>
    </message>
</context>
<context>
    <name>TextInput</name>
    <message>
        <source>&quot;%1&quot; cannot be stored: Quorizer&apos;s files hold only characters of the Western European (Windows-1252) character set, on one line.</source>
        <translation>« %1 » ne peut pas être enregistré : les fichiers de Quorizer ne contiennent que des caractères du jeu d&apos;Europe occidentale (Windows-1252), sur une ligne.</translation>
    </message>
</context>
<context>
    <name>TfmAbout</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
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
        <translation>Donnez un coup de turbo à votre connexion</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The Quorizer dial at full speed</source>
        <translation>Le cadran Quorizer à pleine vitesse</translation>
    </message>
    <message>
        <source>About Quorizer</source>
        <translation>À propos de Quorizer</translation>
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
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Download Sites</source>
        <translation>Sites de téléchargement</translation>
    </message>
    <message>
        <source>Site Details</source>
        <translation>Détails des sites</translation>
    </message>
    <message>
        <source>For more accurate performance statistics, Quorizer can download from a range of different sites in a group you specify.</source>
        <translation>Pour des statistiques plus précises, Quorizer peut télécharger depuis plusieurs sites d&apos;un groupe que vous choisissez.</translation>
    </message>
    <message>
        <source>Group:</source>
        <translation>Groupe :</translation>
    </message>
    <message>
        <source>&amp;Modify Group Names...</source>
        <translation>&amp;Modifier les noms de groupe...</translation>
    </message>
    <message>
        <source>Choose the sites you wish to include in your performance tests.  Quorizer will connect to each of these sites to gather performance figures.</source>
        <translation>Choisissez les sites à inclure dans vos tests.  Quorizer se connectera à chacun d&apos;eux pour recueillir les chiffres de performance.</translation>
    </message>
    <message>
        <source>&amp;Add More Sites...</source>
        <translation>&amp;Ajouter des sites...</translation>
    </message>
    <message>
        <source>Connection Details</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Quorizer can monitor all connection types, including dialup, cable, DSL and Proxy Server.  For dialup connections, Quorizer can detect your connect speed or you can specify the speed below.</source>
        <translation>Quorizer surveille tous les types de connexion : accès à distance, câble, DSL et serveur proxy.  En accès à distance, Quorizer détecte votre vitesse, ou vous l&apos;indiquez ci-dessous.</translation>
    </message>
    <message>
        <source>Connect speed:</source>
        <translation>Vitesse de connexion :</translation>
    </message>
    <message>
        <source>&amp;Add Speed...</source>
        <translation>&amp;Ajouter une vitesse...</translation>
    </message>
    <message>
        <source>Proxy Settings</source>
        <translation>Paramètres du proxy</translation>
    </message>
    <message>
        <source>If you connect to the internet via a proxy server, Quorizer can still calculate your connection performance.  Simply complete the connection details below to start proxy server monitoring.</source>
        <translation>Même si vous passez par un serveur proxy, Quorizer peut calculer la performance de votre connexion.  Remplissez simplement les champs ci-dessous.</translation>
    </message>
    <message>
        <source>Monitor through proxy server</source>
        <translation>Mesurer via le serveur proxy</translation>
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
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Download sites pinned on the globe</source>
        <translation>Sites de téléchargement épinglés sur le globe</translation>
    </message>
    <message>
        <source>The connect speed dial</source>
        <translation>Le cadran de vitesse de connexion</translation>
    </message>
    <message>
        <source>Traffic to the web by way of a proxy server</source>
        <translation>Le trafic vers le Web par un serveur proxy</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message>
        <source>Connect speed</source>
        <translation>Vitesse de connexion</translation>
    </message>
    <message>
        <source>Proxy address</source>
        <translation>Adresse du proxy</translation>
    </message>
    <message>
        <source>Proxy port</source>
        <translation>Port du proxy</translation>
    </message>
    <message>
        <source>Download sites</source>
        <translation>Sites de téléchargement</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Lieu</translation>
    </message>
    <message>
        <source>Please choose a group first: ticked sites belong to the group shown in the Group box.</source>
        <translation>Choisissez d&apos;abord un groupe : les sites cochés appartiennent au groupe affiché dans la liste Groupe.</translation>
    </message>
    <message>
        <source>This group already holds %1 sites, as many as a group can hold. Untick a site before you add another.</source>
        <translation>Ce groupe compte déjà %1 sites, le maximum. Décochez un site avant d&apos;en ajouter un autre.</translation>
    </message>
    <message>
        <source>We are currently improving site availability.  Please email us for further information.</source>
        <translation>Nous améliorons en ce moment la disponibilité des sites.  Écrivez-nous pour en savoir plus.</translation>
    </message>
    <message>
        <source>Would you like to do this now?</source>
        <translation>Voulez-vous le faire maintenant ?</translation>
    </message>
    <message>
        <source>New connect speed</source>
        <translation>Nouvelle vitesse de connexion</translation>
    </message>
    <message>
        <source>Enter speed</source>
        <translation>Entrez la vitesse</translation>
    </message>
    <message>
        <source>Auto Detect</source>
        <translation>Détection automatique</translation>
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
        <translation>Groupes d&apos;analyse Quorizer</translation>
    </message>
    <message>
        <source>Group Details</source>
        <translation>Groupes</translation>
    </message>
    <message>
        <source>Quorizer offers real analysis power by providing group downloads.  You can add, edit and delete your group descriptions below.</source>
        <translation>Quorizer offre une vraie puissance d&apos;analyse grâce aux téléchargements par groupe.  Ajoutez, modifiez et supprimez vos groupes ci-dessous.</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ajouter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Modifier</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>%1 Group already created.</source>
        <translation>%1 Groupe déjà créé.</translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation>Ajouter un groupe</translation>
    </message>
    <message>
        <source>Enter Group description</source>
        <translation>Entrez le nom du groupe</translation>
    </message>
    <message>
        <source>Edit Group</source>
        <translation>Modifier le groupe</translation>
    </message>
    <message>
        <source>Can&apos;t delete Default Group</source>
        <translation>Impossible de supprimer Default Group</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>Supprimer %1 ?</translation>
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
        <translation>Quorizer sur le Web</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Accueil</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Configure Quorizer</source>
        <translation>Configurer Quorizer</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Rapport</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Quorizer</source>
        <translation>Quorizer</translation>
    </message>
    <message>
        <source>Quorize your internet connection today!</source>
        <translation>Quorisez votre connexion dès aujourd&apos;hui !</translation>
    </message>
    <message>
        <source>- Turbo-charge your virtual web journey with Quorizer </source>
        <translation>- Un coup de turbo sur le Web avec Quorizer </translation>
    </message>
    <message>
        <source>- Instantly chart your internet connection performance</source>
        <translation>- Tracez aussitôt la performance de votre connexion</translation>
    </message>
    <message>
        <source>- Tweak your dialup internet settings for extra speed</source>
        <translation>- Réglez votre accès à distance pour plus de vitesse</translation>
    </message>
    <message>
        <source>- Optimize your Internet Service Provider connection</source>
        <translation>- Optimisez la connexion de votre fournisseur d&apos;accès</translation>
    </message>
    <message>
        <source>Better connection information.</source>
        <translation>De meilleures infos de connexion.</translation>
    </message>
    <message>
        <source>- works with all connection types</source>
        <translation>- pour tous les types de connexion</translation>
    </message>
    <message>
        <source>modem, cable, DSL, even T1</source>
        <translation>modem, câble, DSL, même T1</translation>
    </message>
    <message>
        <source>- offers handy tips and advice</source>
        <translation>- des astuces et conseils pratiques</translation>
    </message>
    <message>
        <source>Click the analyze button and watch Quorizer travel a five continent web journey in search of the very best internet connection performance.</source>
        <translation>Cliquez sur Quoriser et regardez Quorizer parcourir le Web sur cinq continents à la recherche de la meilleure performance de connexion.</translation>
    </message>
    <message>
        <source>Downloading test file...</source>
        <translation>Téléchargement du fichier de test...</translation>
    </message>
    <message>
        <source>0% complete.</source>
        <translation>0 % effectué.</translation>
    </message>
    <message>
        <source>0                            25                               50                             75                            100</source>
        <translation>0                            25                               50                             75                            100</translation>
    </message>
    <message>
        <source>I&apos;m downloading so don&apos;t touch that dial.  And remember, to get an accurate measure, I need exclusive bandwidth access.</source>
        <translation>Je télécharge, alors ne touchez pas au bouton.  Et rappelez-vous : pour mesurer juste, il me faut toute la bande passante.</translation>
    </message>
    <message>
        <source>Quorizing Results. Please wait...</source>
        <translation>Quorisation des résultats. Veuillez patienter...</translation>
    </message>
    <message>
        <source>&amp;Quorize</source>
        <translation>&amp;Quoriser</translation>
    </message>
    <message>
        <source>&amp;Report</source>
        <translation>&amp;Rapport</translation>
    </message>
    <message>
        <source>Have an idea for the next version of Quorizer? We would love to hear it. Send it to:</source>
        <translation>Une idée pour la prochaine version de Quorizer ? Nous serions ravis de la connaître. Écrivez à :</translation>
    </message>
    <message>
        <source>ideas@quorizer.com</source>
        <translation>ideas@quorizer.com</translation>
    </message>
    <message>
        <source>&amp;Tweak</source>
        <translation>Ré&amp;gler</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Fer&amp;mer</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Configure Quorizer...</source>
        <translation>&amp;Configurer Quorizer...</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Déconnecter</translation>
    </message>
    <message>
        <source>&amp;Quorizer Web...</source>
        <translation>&amp;Quorizer sur le Web...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Q&amp;uitter</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <source>&amp;Quick Help...</source>
        <translation>&amp;Aide rapide...</translation>
    </message>
    <message>
        <source>The smiley downloading</source>
        <translation>Le smiley en plein téléchargement</translation>
    </message>
    <message>
        <source>The smiley in the rain: a very poor result</source>
        <translation>Le smiley sous la pluie : un très mauvais résultat</translation>
    </message>
    <message>
        <source>The smiley holding out a hand so-so: a reasonable result</source>
        <translation>Le smiley qui fait « couci-couça » : un résultat correct</translation>
    </message>
    <message>
        <source>The smiley with a thumb up: a fairly good result</source>
        <translation>Le smiley pouce levé : un assez bon résultat</translation>
    </message>
    <message>
        <source>The smiley with both arms up: a very good result</source>
        <translation>Le smiley bras levés : un très bon résultat</translation>
    </message>
    <message>
        <source>Tool bar</source>
        <translation>Barre d&apos;outils</translation>
    </message>
    <message>
        <source>The Quorizer dial at full speed</source>
        <translation>Le cadran Quorizer à pleine vitesse</translation>
    </message>
    <message>
        <source>The smiley riding the globe round the web</source>
        <translation>Le smiley chevauchant le globe autour du Web</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Progression du téléchargement</translation>
    </message>
    <message>
        <source>Connection performance</source>
        <translation>Performance de la connexion</translation>
    </message>
    <message>
        <source>Scale from 0 to 100 percent</source>
        <translation>Échelle de 0 à 100 pour cent</translation>
    </message>
    <message>
        <source>&amp;Show Quorizer</source>
        <translation>&amp;Afficher Quorizer</translation>
    </message>
    <message>
        <source>E&amp;xit Quorizer</source>
        <translation>&amp;Quitter Quorizer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
</context>
<context>
    <name>TfmQuickHelp</name>
    <message>
        <source>Quorizer Quick Help</source>
        <translation>Aide rapide de Quorizer</translation>
    </message>
    <message>
        <source>Help Me!</source>
        <translation>À l&apos;aide !</translation>
    </message>
    <message>
        <source>Quick Help</source>
        <translation>Aide rapide</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Quorizer&apos;s Mission</source>
        <translation>La mission de Quorizer</translation>
    </message>
    <message>
        <source>Quorizer Tests - speed of your immediate log-on session. This varies </source>
        <translation>Quorizer teste - la vitesse de votre session en cours. Elle varie </translation>
    </message>
    <message>
        <source>depending upon your personal hardware, connection to the web and </source>
        <translation>selon votre matériel, votre connexion au Web et </translation>
    </message>
    <message>
        <source>the current &apos;web traffic&apos;. </source>
        <translation>le &apos;trafic Web&apos; du moment. </translation>
    </message>
    <message>
        <source>Quorizer Logs - comprehensive connection details to a file. These </source>
        <translation>Quorizer consigne - le détail de vos connexions dans un fichier. Ces </translation>
    </message>
    <message>
        <source>details can be viewed in the reporting section and easily analysed by </source>
        <translation>détails se consultent dans le rapport et s&apos;analysent facilement en </translation>
    </message>
    <message>
        <source>clicking on the column header (such as date or performance, etc). </source>
        <translation>cliquant sur un en-tête de colonne (date, performance, etc.). </translation>
    </message>
    <message>
        <source>Once sorted the results can highlight your optimum connection.</source>
        <translation>Une fois triés, les résultats font ressortir votre meilleure connexion.</translation>
    </message>
    <message>
        <source>Quorizer Tweaks - available to optimize your hardware. Tweaking </source>
        <translation>Quorizer règle - pour optimiser votre matériel. Le réglage </translation>
    </message>
    <message>
        <source>can improve your personal hardware connection. The mid-point is </source>
        <translation>peut améliorer la connexion de votre matériel. Le milieu correspond </translation>
    </message>
    <message>
        <source>your initial computer setting and before any changes are effective a </source>
        <translation>au réglage initial de l&apos;ordinateur, et avant que les changements prennent effet, un </translation>
    </message>
    <message>
        <source>computer reset is necessary.</source>
        <translation>redémarrage est nécessaire.</translation>
    </message>
    <message>
        <source>Quorizer Saves - your time by easily highlighting your best </source>
        <translation>Quorizer fait gagner - du temps en montrant simplement votre meilleure </translation>
    </message>
    <message>
        <source>connection.</source>
        <translation>connexion.</translation>
    </message>
    <message>
        <source>Start today, find out your ideal connection and stop wasting time!</source>
        <translation>Commencez aujourd&apos;hui, trouvez votre connexion idéale et ne perdez plus de temps !</translation>
    </message>
</context>
<context>
    <name>TfmReport</name>
    <message>
        <source>Quorizer Report</source>
        <translation>Rapport Quorizer</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Sort</source>
        <translation>&amp;Trier</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Next Tip &gt;&gt;</source>
        <translation>Astuce suivante &gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt; Previous Tip</source>
        <translation>&lt;&lt; Astuce précédente</translation>
    </message>
    <message>
        <source>Performance List</source>
        <translation>Liste des performances</translation>
    </message>
    <message>
        <source>Download Site URL:</source>
        <translation>URL du site :</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>Download Location:</source>
        <translation>Lieu :</translation>
    </message>
    <message>
        <source>Sample File Size:</source>
        <translation>Taille du fichier :</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exporter...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Clear Log</source>
        <translation>&amp;Vider le journal</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>&amp;Date</source>
        <translation>&amp;Date</translation>
    </message>
    <message>
        <source>Da&amp;y</source>
        <translation>&amp;Jour</translation>
    </message>
    <message>
        <source>&amp;Time</source>
        <translation>&amp;Heure</translation>
    </message>
    <message>
        <source>S&amp;ervice</source>
        <translation>&amp;Service</translation>
    </message>
    <message>
        <source>S&amp;peed</source>
        <translation>&amp;Vitesse</translation>
    </message>
    <message>
        <source>Pe&amp;rformance</source>
        <translation>&amp;Performance</translation>
    </message>
    <message>
        <source>&amp;Group</source>
        <translation>&amp;Groupe</translation>
    </message>
    <message>
        <source>Group &amp;%</source>
        <translation>Groupe &amp;%</translation>
    </message>
    <message>
        <source>T&amp;weak</source>
        <translation>&amp;Réglage</translation>
    </message>
    <message>
        <source>Performance list</source>
        <translation>Liste des performances</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Colonnes</translation>
    </message>
    <message>
        <source>The smiley holding up a bright idea</source>
        <translation>Le smiley qui brandit une idée lumineuse</translation>
    </message>
    <message>
        <source> - %1 milliseconds to sort</source>
        <translation> - %1 millisecondes de tri</translation>
    </message>
    <message>
        <source>Delete the run of %1 on %2 at %3 (%4)?</source>
        <translation>Supprimer la mesure de %1 du %2 à %3 (%4) ?</translation>
    </message>
    <message>
        <source>1 line</source>
        <translation>1 ligne</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 lignes</translation>
    </message>
    <message>
        <source>Clear your connection log?</source>
        <translation>Vider votre journal de connexion ?</translation>
    </message>
    <message>
        <source>????? No records to view ?????</source>
        <translation>????? Aucune entrée à afficher ?????</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>Images PNG (*.png)</translation>
    </message>
    <message>
        <source>SVG drawings (*.svg)</source>
        <translation>Dessins SVG (*.svg)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message>
        <source>Export Chart</source>
        <translation>Exporter le graphique</translation>
    </message>
    <message>
        <source>Export Log</source>
        <translation>Exporter le journal</translation>
    </message>
    <message>
        <source>Quorizer chart.png</source>
        <translation>Graphique Quorizer.png</translation>
    </message>
    <message>
        <source>Quorizer log.csv</source>
        <translation>Journal Quorizer.csv</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer ?</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Impossible d&apos;écrire %1 : %2</translation>
    </message>
    <message>
        <source>Hi.  It&apos;s easy to sort your log entries.  Just click on any of the headings to quickly order by column entry.  Click the heading again to sort in the opposite direction.  Or use the Sort menu (Alt+S).</source>
        <translation>Salut.  Trier vos entrées est facile.  Cliquez simplement sur un en-tête pour classer selon cette colonne.  Cliquez encore pour trier dans l&apos;autre sens.  Ou utilisez le menu Trier (Alt+T).</translation>
    </message>
    <message>
        <source>The area at the bottom of this screen gives more detailed connection information. These details include the number of bytes transferred, download site location and tweak settings.</source>
        <translation>Le bas de cette fenêtre donne plus de détails sur la connexion : le nombre d&apos;octets transférés, le lieu du site et le réglage.</translation>
    </message>
    <message>
        <source>I can download from many sites to get accurate performance figures and you can create groups containing download sites.  The group figure is the overall performance for all sites in the group.</source>
        <translation>Je peux télécharger depuis de nombreux sites pour des chiffres précis, et vous pouvez créer des groupes de sites.  Le chiffre du groupe est la performance d&apos;ensemble de tous ses sites.</translation>
    </message>
    <message>
        <source>If you&apos;re not using a dialup connection to get online then your service entry will say something like &quot;Direct Connection&quot; and you may need to set your maximum connection speed manually.</source>
        <translation>Si vous ne vous connectez pas par accès à distance, le service indiquera par exemple « Direct Connection » et vous devrez peut-être régler vous-même votre vitesse maximale.</translation>
    </message>
    <message>
        <source>%1 damaged lines are kept as they are</source>
        <translation>%1 lignes abîmées sont gardées telles quelles</translation>
    </message>
    <message>
        <source>Choose a single run to delete it</source>
        <translation>Choisissez une seule mesure pour la supprimer</translation>
    </message>
</context>
<context>
    <name>TfmTweak</name>
    <message>
        <source>Tweak</source>
        <translation>Réglage</translation>
    </message>
    <message>
        <source>Quorizer allows you to modify your Dial-Up settings and greatly improve network performance.  Make your modifications by adjusting the slider.</source>
        <translation>Quorizer vous permet de modifier vos réglages d&apos;accès à distance et d&apos;améliorer nettement le réseau.  Déplacez simplement le curseur.</translation>
    </message>
    <message>
        <source>&amp;Tweak</source>
        <translation>Ré&amp;gler</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Three sliders set to taste</source>
        <translation>Trois curseurs réglés au goût</translation>
    </message>
    <message>
        <source>Tweak level</source>
        <translation>Niveau de réglage</translation>
    </message>
    <message>
        <source>Tweak Value: %1</source>
        <translation>Valeur de réglage : %1</translation>
    </message>
    <message>
        <source>Your settings will be altered after rebooting your computer.</source>
        <translation>Vos réglages seront modifiés après le redémarrage de l&apos;ordinateur.</translation>
    </message>
</context>
<context>
    <name>TimeOfDayView</name>
    <message>
        <source>Monday</source>
        <translation>lundi</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>mardi</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>mercredi</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>jeudi</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>vendredi</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>samedi</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>dimanche</translation>
    </message>
    <message>
        <source>Time of day</source>
        <translation>Heure du jour</translation>
    </message>
    <message>
        <source>%1 %2:00–%3:00</source>
        <translation>%1 %2:00–%3:00</translation>
    </message>
    <message>
        <source>%1: no runs</source>
        <translation>%1 : aucune mesure</translation>
    </message>
    <message>
        <source>%1: median %2 over 1 run</source>
        <translation>%1 : médiane %2 sur 1 mesure</translation>
    </message>
    <message>
        <source>%1: median %2 over %3 runs</source>
        <translation>%1 : médiane %2 sur %3 mesures</translation>
    </message>
    <message>
        <source>Median by weekday and hour</source>
        <translation>Médiane par jour et par heure</translation>
    </message>
    <message>
        <source>No runs in this range</source>
        <translation>Aucune mesure sur cette période</translation>
    </message>
</context>
</TS>
