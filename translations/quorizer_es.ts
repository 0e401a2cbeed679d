<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en">
<context>
    <name>AnalysisRun</name>
    <message>
        <source>%1% complete.</source>
        <translation>%1 % completado.</translation>
    </message>
</context>
<context>
    <name>ChartData</name>
    <message>
        <source>Date: %1 (%2)</source>
        <translation>Fecha: %1 (%2)</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Hora: %1</translation>
    </message>
    <message>
        <source>Group: %1</source>
        <translation>Grupo: %1</translation>
    </message>
    <message>
        <source>Site: %1</source>
        <translation>Sitio: %1</translation>
    </message>
    <message>
        <source>Sites: %1</source>
        <translation>Sitios: %1</translation>
    </message>
    <message>
        <source>Group: %1 (%2%)</source>
        <translation>Grupo: %1 (%2 %)</translation>
    </message>
    <message>
        <source>Site: %1 (%2)</source>
        <translation>Sitio: %1 (%2)</translation>
    </message>
    <message>
        <source>Service: %1</source>
        <translation>Conexión: %1</translation>
    </message>
    <message>
        <source>Speed: %1</source>
        <translation>Velocidad: %1</translation>
    </message>
    <message>
        <source>Performance: %1%</source>
        <translation>Rendimiento: %1 %</translation>
    </message>
    <message>
        <source>Tweak: %1</source>
        <translation>Ajuste: %1</translation>
    </message>
    <message>
        <source>Hour: %1 %2:00 – %3:00</source>
        <translation>Hora: %1 %2:00 – %3:00</translation>
    </message>
    <message>
        <source>Day: %1 (%2)</source>
        <translation>Día: %1 (%2)</translation>
    </message>
    <message>
        <source>Week from: %1 (Monday)</source>
        <translation>Semana desde: %1 (lunes)</translation>
    </message>
    <message>
        <source>Average: %1 (lowest %2, highest %3)</source>
        <translation>Media: %1 (mínimo %2, máximo %3)</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Mediciones: %1</translation>
    </message>
    <message>
        <source>Lines: %1</source>
        <translation>Líneas: %1</translation>
    </message>
    <message>
        <source>(no group)</source>
        <translation>(sin grupo)</translation>
    </message>
    <message>
        <source>Download rate: %1</source>
        <translation>Tasa de descarga: %1</translation>
    </message>
    <message>
        <source>Median: %1 (10th percentile %2, 90th percentile %3)</source>
        <translation>Mediana: %1 (percentil 10 %2, percentil 90 %3)</translation>
    </message>
    <message>
        <source>Span: %1 – %2</source>
        <translation>Periodo: %1 – %2</translation>
    </message>
    <message>
        <source>Plan: %1</source>
        <translation>Tarifa: %1</translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 desde %2</translation>
    </message>
    <message>
        <source>Plans: %1</source>
        <translation>Tarifas: %1</translation>
    </message>
    <message>
        <source>Few runs: under half the usual %1</source>
        <translation>Pocas mediciones: menos de la mitad de las %1 habituales</translation>
    </message>
    <message>
        <source>Partial: the line&apos;s records cover only part of it</source>
        <translation>Parcial: los registros de la línea solo cubren una parte</translation>
    </message>
    <message>
        <source>, then </source>
        <translation>, luego </translation>
    </message>
</context>
<context>
    <name>ChartPage</name>
    <message>
        <source>Group:</source>
        <translation>Grupo:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Mostrar:</translation>
    </message>
    <message>
        <source>Performance (%)</source>
        <translation>Rendimiento (%)</translation>
    </message>
    <message>
        <source>Download rate (Mbit/s)</source>
        <translation>Tasa de descarga (Mbit/s)</translation>
    </message>
    <message>
        <source>Average:</source>
        <translation>Media:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguna</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Por hora</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Por día</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Por semana</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Periodo:</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todo</translation>
    </message>
    <message>
        <source>Last 24 hours</source>
        <translation>Últimas 24 horas</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>Últimos 7 días</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>Últimos 30 días</translation>
    </message>
    <message>
        <source>100 % (nominal speed)</source>
        <translation>100 % (velocidad nominal)</translation>
    </message>
    <message>
        <source>Connect speed change</source>
        <translation>Cambio de velocidad de conexión</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Todos los grupos</translation>
    </message>
    <message>
        <source>1 record with a date outside 1990 – today is not drawn</source>
        <translation>No se dibuja 1 registro con fecha fuera de 1990 – hoy</translation>
    </message>
    <message>
        <source>%1 records with dates outside 1990 – today are not drawn</source>
        <translation>No se dibujan %1 registros con fecha fuera de 1990 – hoy</translation>
    </message>
    <message>
        <source>Quorizer performance chart</source>
        <translation>Gráfico de rendimiento de Quorizer</translation>
    </message>
    <message>
        <source>Performance Chart</source>
        <translation>Gráfico</translation>
    </message>
    <message>
        <source>No records to chart yet: press Quorize in the main window.</source>
        <translation>Aún no hay nada que dibujar: pulse Quorizar en la ventana principal.</translation>
    </message>
    <message>
        <source>&amp;Fit all values</source>
        <translation>Ver todos los &amp;valores</translation>
    </message>
    <message>
        <source>Scale the value axis to the highest value instead of the bulk of them</source>
        <translation>Ajustar el eje de valores al valor más alto en lugar de a la mayoría de ellos</translation>
    </message>
    <message>
        <source>View:</source>
        <translation>Vista:</translation>
    </message>
    <message>
        <source>Over time</source>
        <translation>A lo largo del tiempo</translation>
    </message>
    <message>
        <source>Time of day</source>
        <translation>Hora del día</translation>
    </message>
    <message>
        <source>Daily percentiles</source>
        <translation>Percentiles diarios</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>Tarifa</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Leyenda</translation>
    </message>
    <message>
        <source>Download rate (kbit/s)</source>
        <translation>Tasa de descarga (kbit/s)</translation>
    </message>
    <message>
        <source>Partial</source>
        <translation>Parcial</translation>
    </message>
    <message>
        <source>Few runs</source>
        <translation>Pocas mediciones</translation>
    </message>
    <message>
        <source>&amp;Only this site</source>
        <translation>&amp;Solo este sitio</translation>
    </message>
    <message>
        <source>&amp;Only this group</source>
        <translation>&amp;Solo este grupo</translation>
    </message>
    <message>
        <source>Show &amp;all lines</source>
        <translation>&amp;Mostrar todas las líneas</translation>
    </message>
    <message>
        <source>%1 averages</source>
        <translation>medias: %1</translation>
    </message>
    <message>
        <source>no averages</source>
        <translation>sin medias</translation>
    </message>
    <message>
        <source>Quorizer performance chart: %1, %2 – %3, %4, %5</source>
        <translation>Gráfico de rendimiento de Quorizer: %1, %2 – %3, %4, %5</translation>
    </message>
</context>
<context>
    <name>ChartSummary</name>
    <message>
        <source>No records to chart yet.</source>
        <translation>Aún no hay nada que dibujar.</translation>
    </message>
    <message>
        <source>1 group</source>
        <translation>1 grupo</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation>%1 grupos</translation>
    </message>
    <message>
        <source>1 run</source>
        <translation>1 medición</translation>
    </message>
    <message>
        <source>%1 runs</source>
        <translation>%1 mediciones</translation>
    </message>
    <message>
        <source>1 download</source>
        <translation>1 descarga</translation>
    </message>
    <message>
        <source>%1 downloads</source>
        <translation>%1 descargas</translation>
    </message>
    <message>
        <source>%1 over %2</source>
        <translation>%1 en %2</translation>
    </message>
    <message>
        <source> on %1</source>
        <translation> a %1</translation>
    </message>
    <message>
        <source>%1: latest %2, average %3</source>
        <translation>%1: última %2, media %3</translation>
    </message>
    <message>
        <source>No runs in this range.</source>
        <translation>No hay mediciones en este periodo.</translation>
    </message>
    <message>
        <source> and 1 site</source>
        <translation> y 1 sitio</translation>
    </message>
    <message>
        <source> and %1 sites</source>
        <translation> y %1 sitios</translation>
    </message>
    <message>
        <source>%1 of %2 from %3 to %4</source>
        <translation>%1 de %2 del %3 al %4</translation>
    </message>
    <message>
        <source>Download rate</source>
        <translation>Tasa de descarga</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Rendimiento</translation>
    </message>
    <message>
        <source>, hourly averages</source>
        <translation>, medias por hora</translation>
    </message>
    <message>
        <source>, daily averages</source>
        <translation>, medias por día</translation>
    </message>
    <message>
        <source>, weekly averages</source>
        <translation>, medias por semana</translation>
    </message>
    <message>
        <source>, daily medians</source>
        <translation>, medianas por día</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 el %2</translation>
    </message>
    <message>
        <source>Speed change: %1</source>
        <translation>Cambio de velocidad: %1</translation>
    </message>
    <message>
        <source>Speed changes: %1</source>
        <translation>Cambios de velocidad: %1</translation>
    </message>
    <message>
        <source>Longest gap: %1, from %2 to %3</source>
        <translation>Mayor hueco: %1, del %2 al %3</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; no es un número entero válido</translation>
    </message>
</context>
<context>
    <name>Latency</name>
    <message>
        <source>some queueing</source>
        <translation>algo de cola</translation>
    </message>
    <message>
        <source>your line queues under load; a router with smart queue management (fq_codel, cake) helps</source>
        <translation>su línea hace cola con carga; ayuda un router con gestión inteligente de colas (fq_codel, cake)</translation>
    </message>
    <message>
        <source>Latency: %1 ms idle, %2 ms under load</source>
        <translation>Latencia: %1 ms en reposo, %2 ms con carga</translation>
    </message>
    <message>
        <source> (responsiveness %1 RPM)</source>
        <translation> (capacidad de respuesta %1 RPM)</translation>
    </message>
    <message>
        <source>Site %1: no latency probe was answered (%2).</source>
        <translation>Sitio %1: no se respondió ninguna sonda de latencia (%2).</translation>
    </message>
</context>
<context>
    <name>Links</name>
    <message>
        <source>Your Web Browser could not be found.<byte value="xd"/>Would you like to locate the file yourself?</source>
        <translation>No se encontró su navegador web.<byte value="xd"/>¿Desea localizar el programa usted mismo?</translation>
    </message>
    <message>
        <source>Locate Web Browser</source>
        <translation>Localizar el navegador web</translation>
    </message>
</context>
<context>
    <name>LogColumns</name>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Día</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Servicio</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Velocidad</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Rendimiento</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Group %</source>
        <translation>Grupo %</translation>
    </message>
    <message>
        <source>Tweak</source>
        <translation>Ajuste</translation>
    </message>
</context>
<context>
    <name>LogListModel</name>
    <message>
        <source>Speed: %1 bit/s</source>
        <translation>Velocidad: %1 bit/s</translation>
    </message>
</context>
<context>
    <name>MeasurementPage</name>
    <message>
        <source>Automatic</source>
        <translation>Automático</translation>
    </message>
    <message>
        <source>Whole file</source>
        <translation>Archivo completo</translation>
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
        <translation>Un sitio lejano o una línea rápida necesita varias conexiones a la vez para mostrar lo que da su línea, y una descarga lo bastante larga para medirla. Automático: por debajo de 20 Mbit/s una descarga del archivo completo; desde 20 Mbit/s, ocho conexiones durante 15 segundos.</translation>
    </message>
    <message>
        <source>Connections per site</source>
        <translation>Conexiones por sitio</translation>
    </message>
    <message>
        <source>Stop each download after</source>
        <translation>Detener cada descarga tras</translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation>Medición</translation>
    </message>
    <message>
        <source>Measure latency (idle and under load)</source>
        <translation>Medir la latencia (en reposo y con carga)</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>Close the active dial-up connection?</source>
        <translation>¿Cerrar la conexión de acceso telefónico activa?</translation>
    </message>
</context>
<context>
    <name>ResultText</name>
    <message>
        <source>Your connection performance is: %1%</source>
        <translation>Rendimiento de su conexión: %1 %</translation>
    </message>
    <message>
        <source>I&apos;m real sorry bud, your connection performance is very poor. Speak with your ISP because you&apos;re worth more than this! </source>
        <translation>Lo siento de veras, amigo, el rendimiento de su conexión es muy pobre. Hable con su proveedor, ¡usted se merece algo mejor! </translation>
    </message>
    <message>
        <source>You&apos;re getting reasonable performance but things could be better.  Try different download times and I&apos;ll test again.</source>
        <translation>Tiene un rendimiento razonable, pero podría ir mejor.  Pruebe a otras horas de descarga y volveré a medir.</translation>
    </message>
    <message>
        <source>Don&apos;t touch a thing dude!  You&apos;re getting the best net performance your money can buy.  This time, this day is good for you!</source>
        <translation>¡No toque nada, amigo!  Tiene el mejor rendimiento que se puede comprar con dinero.  ¡Esta hora y este día le van bien!</translation>
    </message>
    <message>
        <source>Hey, you&apos;re conection performance ain&apos;t too bad but try my tweaker for even better results.</source>
        <translation>Oiga, el rendimiento de su conexión no está nada mal, pero pruebe mi ajuste para obtener aún mejores resultados.</translation>
    </message>
    <message>
        <source>Quorizing Results. Please wait...</source>
        <translation>Quorizando los resultados. Espere, por favor...</translation>
    </message>
    <message>
        <source>I&apos;m processing the results.  My math is pretty good but there&apos;s lots of figures so it&apos;ll take me a second or so - please be patient.</source>
        <translation>Estoy procesando los resultados.  Se me dan bien las cuentas, pero hay muchas cifras y tardaré un segundo o así - tenga paciencia.</translation>
    </message>
</context>
<context>
    <name>Run</name>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Please select at least one download site.<byte value="xd"/>Would you like to do this now?</source>
        <translation>Elija al menos un sitio de descarga.<byte value="xd"/>¿Desea hacerlo ahora?</translation>
    </message>
    <message>
        <source>Hi!  Please check you connection because I got the following
<byte value="xd"/>message whilst trying to quorize:
<byte value="xd"/>
<byte value="xd"/></source>
        <translation>¡Hola!  Revise su conexión, porque recibí el siguiente
<byte value="xd"/>mensaje al intentar quorizar:
<byte value="xd"/>
<byte value="xd"/></translation>
    </message>
    <message>
        <source>the server sent an empty test file</source>
        <translation>el servidor envió un archivo de prueba vacío</translation>
    </message>
    <message>
        <source>Some downloads were too short for a reliable rating: choose a group with larger files.</source>
        <translation>Algunas descargas fueron demasiado cortas para una valoración fiable: elija un grupo con archivos más grandes.</translation>
    </message>
    <message>
        <source>Site %1 is far away (round trip %2 ms): distance limits one download more than your line does.</source>
        <translation>El sitio %1 está lejos (ida y vuelta %2 ms): la distancia limita una descarga más que su línea.</translation>
    </message>
    <message>
        <source>Site %1 sent the whole file instead of byte ranges: it was measured over one connection.</source>
        <translation>El sitio %1 envió el archivo completo en lugar de rangos de bytes: se midió con una sola conexión.</translation>
    </message>
    <message>
        <source>Site %1: the server allowed %2 of %3 connections.</source>
        <translation>Sitio %1: el servidor permitió %2 de %3 conexiones.</translation>
    </message>
    <message>
        <source>Site %1: %2 of %3 connections stalled.</source>
        <translation>Sitio %1: %2 de %3 conexiones se atascaron.</translation>
    </message>
    <message>
        <source>Site %1: %2.</source>
        <translation>Sitio %1: %2.</translation>
    </message>
    <message>
        <source>Site %1 rated %2 %, %3 points below the best site of the group (round trip %4 ms): the site or its distance limits it, not your line.</source>
        <translation>El sitio %1 obtuvo %2 %, %3 puntos por debajo del mejor sitio del grupo (ida y vuelta %4 ms): lo limita el sitio o su distancia, no su línea.</translation>
    </message>
</context>
<context>
    <name>SiteListModel</name>
    <message>
        <source>, from %1</source>
        <translation>, desde %1</translation>
    </message>
</context>
<context>
    <name>SpeedQuestion</name>
    <message>
        <source>Your line delivered %1, faster than the connect speed of %2 set in Quorizer. Use %3, the nearest listed speed at or above it, as your connect speed?</source>
        <translation>Su línea dio %1, más que la velocidad de conexión de %2 fijada en Quorizer. ¿Usar %3, la velocidad de la lista más cercana igual o superior, como velocidad de conexión?</translation>
    </message>
</context>
<context>
    <name>TextInput</name>
    <message>
        <source>&quot;%1&quot; cannot be stored: Quorizer&apos;s files hold only characters of the Western European (Windows-1252) character set, on one line.</source>
        <translation>&quot;%1&quot; no se puede guardar: los archivos de Quorizer solo admiten caracteres del juego de Europa occidental (Windows-1252), en una línea.</translation>
    </message>
</context>
<context>
    <name>TfmAbout</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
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
        <translation>Ponga un turbo a su conexión</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>The Quorizer dial at full speed</source>
        <translation>El indicador de Quorizer a toda velocidad</translation>
    </message>
    <message>
        <source>About Quorizer</source>
        <translation>Acerca de Quorizer</translation>
    </message>
    <message>
        <source>Version 1.0</source>
        <translation>Versión 1.0</translation>
    </message>
</context>
<context>
    <name>TfmConfigure</name>
    <message>
        <source>Configuration</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Download Sites</source>
        <translation>Sitios de descarga</translation>
    </message>
    <message>
        <source>Site Details</source>
        <translation>Detalles de los sitios</translation>
    </message>
    <message>
        <source>For more accurate performance statistics, Quorizer can download from a range of different sites in a group you specify.</source>
        <translation>Para obtener estadísticas más precisas, Quorizer puede descargar de varios sitios de un grupo que usted elija.</translation>
    </message>
    <message>
        <source>Group:</source>
        <translation>Grupo:</translation>
    </message>
    <message>
        <source>&amp;Modify Group Names...</source>
        <translation>&amp;Modificar nombres de grupo...</translation>
    </message>
    <message>
        <source>Choose the sites you wish to include in your performance tests.  Quorizer will connect to each of these sites to gather performance figures.</source>
        <translation>Elija los sitios que desea incluir en sus pruebas.  Quorizer se conectará a cada uno para reunir cifras de rendimiento.</translation>
    </message>
    <message>
        <source>&amp;Add More Sites...</source>
        <translation>&amp;Añadir más sitios...</translation>
    </message>
    <message>
        <source>Connection Details</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>Quorizer can monitor all connection types, including dialup, cable, DSL and Proxy Server.  For dialup connections, Quorizer can detect your connect speed or you can specify the speed below.</source>
        <translation>Quorizer vigila todo tipo de conexiones: telefónica, cable, DSL y servidor proxy.  En las telefónicas, Quorizer detecta la velocidad o usted la indica abajo.</translation>
    </message>
    <message>
        <source>Connect speed:</source>
        <translation>Velocidad de conexión:</translation>
    </message>
    <message>
        <source>&amp;Add Speed...</source>
        <translation>&amp;Añadir velocidad...</translation>
    </message>
    <message>
        <source>Proxy Settings</source>
        <translation>Ajustes del proxy</translation>
    </message>
    <message>
        <source>If you connect to the internet via a proxy server, Quorizer can still calculate your connection performance.  Simply complete the connection details below to start proxy server monitoring.</source>
        <translation>Aunque se conecte a internet a través de un proxy, Quorizer puede calcular el rendimiento.  Basta con rellenar los datos de abajo.</translation>
    </message>
    <message>
        <source>Monitor through proxy server</source>
        <translation>Medir a través del proxy</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Puerto</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Download sites pinned on the globe</source>
        <translation>Sitios de descarga marcados en el globo</translation>
    </message>
    <message>
        <source>The connect speed dial</source>
        <translation>El indicador de velocidad de conexión</translation>
    </message>
    <message>
        <source>Traffic to the web by way of a proxy server</source>
        <translation>Tráfico hacia la web a través de un proxy</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Connect speed</source>
        <translation>Velocidad de conexión</translation>
    </message>
    <message>
        <source>Proxy address</source>
        <translation>Dirección del proxy</translation>
    </message>
    <message>
        <source>Proxy port</source>
        <translation>Puerto del proxy</translation>
    </message>
    <message>
        <source>Download sites</source>
        <translation>Sitios de descarga</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Sitio</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ubicación</translation>
    </message>
    <message>
        <source>Please choose a group first: ticked sites belong to the group shown in the Group box.</source>
        <translation>Elija primero un grupo: los sitios marcados pertenecen al grupo que muestra la lista Grupo.</translation>
    </message>
    <message>
        <source>This group already holds %1 sites, as many as a group can hold. Untick a site before you add another.</source>
        <translation>Este grupo ya tiene %1 sitios, el máximo posible. Desmarque un sitio antes de añadir otro.</translation>
    </message>
    <message>
        <source>We are currently improving site availability.  Please email us for further information.</source>
        <translation>Estamos mejorando la disponibilidad de sitios.  Escríbanos para más información.</translation>
    </message>
    <message>
        <source>Would you like to do this now?</source>
        <translation>¿Desea hacerlo ahora?</translation>
    </message>
    <message>
        <source>New connect speed</source>
        <translation>Nueva velocidad de conexión</translation>
    </message>
    <message>
        <source>Enter speed</source>
        <translation>Introduzca la velocidad</translation>
    </message>
    <message>
        <source>Auto Detect</source>
        <translation>Detección automática</translation>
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
        <translation>Grupos de análisis de Quorizer</translation>
    </message>
    <message>
        <source>Group Details</source>
        <translation>Grupos</translation>
    </message>
    <message>
        <source>Quorizer offers real analysis power by providing group downloads.  You can add, edit and delete your group descriptions below.</source>
        <translation>Quorizer ofrece verdadera potencia de análisis con las descargas por grupos.  Añada, edite y elimine sus grupos abajo.</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Añadir</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Editar</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>E&amp;liminar</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>%1 Group already created.</source>
        <translation>%1 Grupo ya creado.</translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation>Añadir grupo</translation>
    </message>
    <message>
        <source>Enter Group description</source>
        <translation>Introduzca el nombre del grupo</translation>
    </message>
    <message>
        <source>Edit Group</source>
        <translation>Editar grupo</translation>
    </message>
    <message>
        <source>Can&apos;t delete Default Group</source>
        <translation>No se puede eliminar Default Group</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>¿Eliminar %1?</translation>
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
        <translation>Quorizer en la web</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Configure Quorizer</source>
        <translation>Configurar Quorizer</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Informe</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Quorizer</source>
        <translation>Quorizer</translation>
    </message>
    <message>
        <source>Quorize your internet connection today!</source>
        <translation>¡Quorice su conexión hoy mismo!</translation>
    </message>
    <message>
        <source>- Turbo-charge your virtual web journey with Quorizer </source>
        <translation>- Ponga un turbo a su viaje por la web con Quorizer </translation>
    </message>
    <message>
        <source>- Instantly chart your internet connection performance</source>
        <translation>- Vea al instante el rendimiento de su conexión</translation>
    </message>
    <message>
        <source>- Tweak your dialup internet settings for extra speed</source>
        <translation>- Ajuste su acceso telefónico para ganar velocidad</translation>
    </message>
    <message>
        <source>- Optimize your Internet Service Provider connection</source>
        <translation>- Optimice la conexión de su proveedor de internet</translation>
    </message>
    <message>
        <source>Better connection information.</source>
        <translation>Mejor información de conexión.</translation>
    </message>
    <message>
        <source>- works with all connection types</source>
        <translation>- con todo tipo de conexiones</translation>
    </message>
    <message>
        <source>modem, cable, DSL, even T1</source>
        <translation>módem, cable, DSL, incluso T1</translation>
    </message>
    <message>
        <source>- offers handy tips and advice</source>
        <translation>- con consejos prácticos</translation>
    </message>
    <message>
        <source>Click the analyze button and watch Quorizer travel a five continent web journey in search of the very best internet connection performance.</source>
        <translation>Pulse Quorizar y vea cómo Quorizer recorre la web en cinco continentes en busca del mejor rendimiento de conexión.</translation>
    </message>
    <message>
        <source>Downloading test file...</source>
        <translation>Descargando archivo de prueba...</translation>
    </message>
    <message>
        <source>0% complete.</source>
        <translation>0 % completado.</translation>
    </message>
    <message>
        <source>0                            25                               50                             75                            100</source>
        <translation>0                            25                               50                             75                            100</translation>
    </message>
    <message>
        <source>I&apos;m downloading so don&apos;t touch that dial.  And remember, to get an accurate measure, I need exclusive bandwidth access.</source>
        <translation>Estoy descargando, así que no toque el dial.  Y recuerde: para medir bien necesito todo el ancho de banda.</translation>
    </message>
    <message>
        <source>Quorizing Results. Please wait...</source>
        <translation>Quorizando los resultados. Espere, por favor...</translation>
    </message>
    <message>
        <source>&amp;Quorize</source>
        <translation>&amp;Quorizar</translation>
    </message>
    <message>
        <source>&amp;Report</source>
        <translation>&amp;Informe</translation>
    </message>
    <message>
        <source>Have an idea for the next version of Quorizer? We would love to hear it. Send it to:</source>
        <translation>¿Tiene una idea para la próxima versión de Quorizer? Nos encantará oírla. Envíela a:</translation>
    </message>
    <message>
        <source>ideas@quorizer.com</source>
        <translation>ideas@quorizer.com</translation>
    </message>
    <message>
        <source>&amp;Tweak</source>
        <translation>A&amp;justar</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ay&amp;uda</translation>
    </message>
    <message>
        <source>&amp;Configure Quorizer...</source>
        <translation>&amp;Configurar Quorizer...</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Desconectar</translation>
    </message>
    <message>
        <source>&amp;Quorizer Web...</source>
        <translation>&amp;Quorizer en la web...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Acerca de...</translation>
    </message>
    <message>
        <source>&amp;Quick Help...</source>
        <translation>Ayuda &amp;rápida...</translation>
    </message>
    <message>
        <source>The smiley downloading</source>
        <translation>El smiley descargando</translation>
    </message>
    <message>
        <source>The smiley in the rain: a very poor result</source>
        <translation>El smiley bajo la lluvia: un resultado muy pobre</translation>
    </message>
    <message>
        <source>The smiley holding out a hand so-so: a reasonable result</source>
        <translation>El smiley con la mano en «regular»: un resultado razonable</translation>
    </message>
    <message>
        <source>The smiley with a thumb up: a fairly good result</source>
        <translation>El smiley con el pulgar arriba: un resultado bastante bueno</translation>
    </message>
    <message>
        <source>The smiley with both arms up: a very good result</source>
        <translation>El smiley con los brazos en alto: un resultado muy bueno</translation>
    </message>
    <message>
        <source>Tool bar</source>
        <translation>Barra de herramientas</translation>
    </message>
    <message>
        <source>The Quorizer dial at full speed</source>
        <translation>El indicador de Quorizer a toda velocidad</translation>
    </message>
    <message>
        <source>The smiley riding the globe round the web</source>
        <translation>El smiley cabalgando el globo por la web</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Progreso de la descarga</translation>
    </message>
    <message>
        <source>Connection performance</source>
        <translation>Rendimiento de la conexión</translation>
    </message>
    <message>
        <source>Scale from 0 to 100 percent</source>
        <translation>Escala de 0 a 100 por ciento</translation>
    </message>
    <message>
        <source>&amp;Show Quorizer</source>
        <translation>&amp;Mostrar Quorizer</translation>
    </message>
    <message>
        <source>E&amp;xit Quorizer</source>
        <translation>&amp;Salir de Quorizer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
</context>
<context>
    <name>TfmQuickHelp</name>
    <message>
        <source>Quorizer Quick Help</source>
        <translation>Ayuda rápida de Quorizer</translation>
    </message>
    <message>
        <source>Help Me!</source>
        <translation>¡Ayuda!</translation>
    </message>
    <message>
        <source>Quick Help</source>
        <translation>Ayuda rápida</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Quorizer&apos;s Mission</source>
        <translation>La misión de Quorizer</translation>
    </message>
    <message>
        <source>Quorizer Tests - speed of your immediate log-on session. This varies </source>
        <translation>Quorizer mide - la velocidad de su sesión actual. Varía </translation>
    </message>
    <message>
        <source>depending upon your personal hardware, connection to the web and </source>
        <translation>según su equipo, su conexión a la web y </translation>
    </message>
    <message>
        <source>the current &apos;web traffic&apos;. </source>
        <translation>el &apos;tráfico web&apos; del momento. </translation>
    </message>
    <message>
        <source>Quorizer Logs - comprehensive connection details to a file. These </source>
        <translation>Quorizer registra - los detalles de sus conexiones en un archivo. Estos </translation>
    </message>
    <message>
        <source>details can be viewed in the reporting section and easily analysed by </source>
        <translation>detalles se ven en el informe y se analizan fácilmente haciendo </translation>
    </message>
    <message>
        <source>clicking on the column header (such as date or performance, etc). </source>
        <translation>clic en el encabezado de una columna (fecha, rendimiento, etc.). </translation>
    </message>
    <message>
        <source>Once sorted the results can highlight your optimum connection.</source>
        <translation>Una vez ordenados, los resultados destacan su mejor conexión.</translation>
    </message>
    <message>
        <source>Quorizer Tweaks - available to optimize your hardware. Tweaking </source>
        <translation>Quorizer ajusta - para optimizar su equipo. El ajuste </translation>
    </message>
    <message>
        <source>can improve your personal hardware connection. The mid-point is </source>
        <translation>puede mejorar la conexión de su equipo. El punto medio es </translation>
    </message>
    <message>
        <source>your initial computer setting and before any changes are effective a </source>
        <translation>el ajuste inicial del ordenador y, para que los cambios surtan efecto, hace falta </translation>
    </message>
    <message>
        <source>computer reset is necessary.</source>
        <translation>reiniciar el ordenador.</translation>
    </message>
    <message>
        <source>Quorizer Saves - your time by easily highlighting your best </source>
        <translation>Quorizer ahorra - su tiempo destacando con facilidad su mejor </translation>
    </message>
    <message>
        <source>connection.</source>
        <translation>conexión.</translation>
    </message>
    <message>
        <source>Start today, find out your ideal connection and stop wasting time!</source>
        <translation>¡Empiece hoy, descubra su conexión ideal y deje de perder el tiempo!</translation>
    </message>
</context>
<context>
    <name>TfmReport</name>
    <message>
        <source>Quorizer Report</source>
        <translation>Informe de Quorizer</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edición</translation>
    </message>
    <message>
        <source>&amp;Sort</source>
        <translation>&amp;Ordenar</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ay&amp;uda</translation>
    </message>
    <message>
        <source>Next Tip &gt;&gt;</source>
        <translation>Consejo siguiente &gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt; Previous Tip</source>
        <translation>&lt;&lt; Consejo anterior</translation>
    </message>
    <message>
        <source>Performance List</source>
        <translation>Lista de rendimiento</translation>
    </message>
    <message>
        <source>Download Site URL:</source>
        <translation>URL del sitio:</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>Download Location:</source>
        <translation>Ubicación:</translation>
    </message>
    <message>
        <source>Sample File Size:</source>
        <translation>Tamaño del archivo:</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportar...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Eliminar</translation>
    </message>
    <message>
        <source>&amp;Clear Log</source>
        <translation>&amp;Vaciar registro</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Acerca de</translation>
    </message>
    <message>
        <source>&amp;Date</source>
        <translation>&amp;Fecha</translation>
    </message>
    <message>
        <source>Da&amp;y</source>
        <translation>&amp;Día</translation>
    </message>
    <message>
        <source>&amp;Time</source>
        <translation>&amp;Hora</translation>
    </message>
    <message>
        <source>S&amp;ervice</source>
        <translation>&amp;Servicio</translation>
    </message>
    <message>
        <source>S&amp;peed</source>
        <translation>&amp;Velocidad</translation>
    </message>
    <message>
        <source>Pe&amp;rformance</source>
        <translation>&amp;Rendimiento</translation>
    </message>
    <message>
        <source>&amp;Group</source>
        <translation>&amp;Grupo</translation>
    </message>
    <message>
        <source>Group &amp;%</source>
        <translation>Grupo &amp;%</translation>
    </message>
    <message>
        <source>T&amp;weak</source>
        <translation>&amp;Ajuste</translation>
    </message>
    <message>
        <source>Performance list</source>
        <translation>Lista de rendimiento</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Columnas</translation>
    </message>
    <message>
        <source>The smiley holding up a bright idea</source>
        <translation>El smiley con una idea brillante</translation>
    </message>
    <message>
        <source> - %1 milliseconds to sort</source>
        <translation> - %1 milisegundos para ordenar</translation>
    </message>
    <message>
        <source>Delete the run of %1 on %2 at %3 (%4)?</source>
        <translation>¿Eliminar la medición de %1 del %2 a las %3 (%4)?</translation>
    </message>
    <message>
        <source>1 line</source>
        <translation>1 línea</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 líneas</translation>
    </message>
    <message>
        <source>Clear your connection log?</source>
        <translation>¿Vaciar su registro de conexiones?</translation>
    </message>
    <message>
        <source>????? No records to view ?????</source>
        <translation>????? No hay registros que ver ?????</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>Imágenes PNG (*.png)</translation>
    </message>
    <message>
        <source>SVG drawings (*.svg)</source>
        <translation>Dibujos SVG (*.svg)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Archivos CSV (*.csv)</translation>
    </message>
    <message>
        <source>Export Chart</source>
        <translation>Exportar gráfico</translation>
    </message>
    <message>
        <source>Export Log</source>
        <translation>Exportar registro</translation>
    </message>
    <message>
        <source>Quorizer chart.png</source>
        <translation>Gráfico Quorizer.png</translation>
    </message>
    <message>
        <source>Quorizer log.csv</source>
        <translation>Registro Quorizer.csv</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ya existe.
¿Desea reemplazarlo?</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>No se puede escribir %1: %2</translation>
    </message>
    <message>
        <source>Hi.  It&apos;s easy to sort your log entries.  Just click on any of the headings to quickly order by column entry.  Click the heading again to sort in the opposite direction.  Or use the Sort menu (Alt+S).</source>
        <translation>Hola.  Ordenar sus registros es fácil.  Haga clic en cualquier encabezado para ordenar por esa columna.  Otro clic ordena en sentido contrario.  O use el menú Ordenar (Alt+O).</translation>
    </message>
    <message>
        <source>The area at the bottom of this screen gives more detailed connection information. These details include the number of bytes transferred, download site location and tweak settings.</source>
        <translation>La parte inferior de esta ventana da más detalles de la conexión: los bytes transferidos, la ubicación del sitio y el ajuste.</translation>
    </message>
    <message>
        <source>I can download from many sites to get accurate performance figures and you can create groups containing download sites.  The group figure is the overall performance for all sites in the group.</source>
        <translation>Puedo descargar de muchos sitios para obtener cifras precisas y usted puede crear grupos de sitios.  La cifra del grupo es el rendimiento conjunto de todos sus sitios.</translation>
    </message>
    <message>
        <source>If you&apos;re not using a dialup connection to get online then your service entry will say something like &quot;Direct Connection&quot; and you may need to set your maximum connection speed manually.</source>
        <translation>Si no se conecta por acceso telefónico, el servicio dirá algo como &quot;Direct Connection&quot; y quizá deba fijar a mano su velocidad máxima.</translation>
    </message>
    <message>
        <source>%1 damaged lines are kept as they are</source>
        <translation>%1 líneas dañadas se conservan tal cual</translation>
    </message>
    <message>
        <source>Choose a single run to delete it</source>
        <translation>Elija una sola medición para eliminarla</translation>
    </message>
</context>
<context>
    <name>TfmTweak</name>
    <message>
        <source>Tweak</source>
        <translation>Ajuste</translation>
    </message>
    <message>
        <source>Quorizer allows you to modify your Dial-Up settings and greatly improve network performance.  Make your modifications by adjusting the slider.</source>
        <translation>Quorizer le permite modificar su acceso telefónico y mejorar mucho la red.  Haga los cambios moviendo el control deslizante.</translation>
    </message>
    <message>
        <source>&amp;Tweak</source>
        <translation>A&amp;justar</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Three sliders set to taste</source>
        <translation>Tres controles ajustados a gusto</translation>
    </message>
    <message>
        <source>Tweak level</source>
        <translation>Nivel de ajuste</translation>
    </message>
    <message>
        <source>Tweak Value: %1</source>
        <translation>Valor de ajuste: %1</translation>
    </message>
    <message>
        <source>Your settings will be altered after rebooting your computer.</source>
        <translation>Sus ajustes cambiarán al reiniciar el ordenador.</translation>
    </message>
</context>
<context>
    <name>TimeOfDayView</name>
    <message>
        <source>Monday</source>
        <translation>lunes</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>martes</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>miércoles</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>jueves</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>viernes</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>sábado</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>domingo</translation>
    </message>
    <message>
        <source>Time of day</source>
        <translation>Hora del día</translation>
    </message>
    <message>
        <source>%1 %2:00–%3:00</source>
        <translation>%1 %2:00–%3:00</translation>
    </message>
    <message>
        <source>%1: no runs</source>
        <translation>%1: sin mediciones</translation>
    </message>
    <message>
        <source>%1: median %2 over 1 run</source>
        <translation>%1: mediana %2 en 1 medición</translation>
    </message>
    <message>
        <source>%1: median %2 over %3 runs</source>
        <translation>%1: mediana %2 en %3 mediciones</translation>
    </message>
    <message>
        <source>Median by weekday and hour</source>
        <translation>Mediana por día y hora</translation>
    </message>
    <message>
        <source>No runs in this range</source>
        <translation>No hay mediciones en este periodo</translation>
    </message>
</context>
</TS>
