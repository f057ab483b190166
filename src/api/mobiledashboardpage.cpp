/*
 * Builds a phone dashboard as one HTML page, with the API address and key written into its script.
 * render() joins the markup and three pieces of script and fills in the two placeholders through
 * scriptString(). In the browser the script loads the overview at once and the other tabs when
 * they are first opened. Each loader gets its lists through api(), rebuilds its panel and marks
 * the tab as filled. The pieces share one function scope, so they work only together and in their
 * order.
 */
#include "api/mobiledashboardpage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Split into several literals: some compilers limit one literal's length.
const char kHead[] = R"HTML(<!DOCTYPE html>
<html lang="de">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no">
<meta name="theme-color" content="#1976d2">
<meta name="apple-mobile-web-app-capable" content="yes">
<meta name="apple-mobile-web-app-status-bar-style" content="black-translucent">
<title>Quelmont Mobile</title>
<style>
:root {
  --primary: #1976d2; --primary-dark: #1565c0; --bg: #f5f5f5; --card: #fff; --text: #333;
  --text2: #666; --border: #e0e0e0; --success: #4caf50; --warning: #ff9800; --danger: #f44336;
  --info: #2196f3;
}
@media (prefers-color-scheme: dark) {
  :root { --bg: #121212; --card: #1e1e1e; --text: #eee; --text2: #aaa; --border: #333; }
}
* { box-sizing: border-box; margin: 0; padding: 0; }
body { font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, sans-serif; background: var(--bg);
  color: var(--text); font-size: 15px; line-height: 1.4; padding-bottom: 80px; }
header { position: sticky; top: 0; z-index: 10; color: #fff; padding: 16px;
  background: linear-gradient(135deg, var(--primary), var(--primary-dark)); }
header h1 { font-size: 20px; font-weight: 600; }
#status { font-size: 13px; opacity: .85; margin-top: 2px; }
nav { display: flex; background: var(--card); border-bottom: 1px solid var(--border); position: sticky;
  top: 66px; z-index: 9; }
nav button { flex: 1; padding: 12px 4px; border: 0; background: none; color: var(--text2); font-size: 14px;
  border-bottom: 3px solid transparent; cursor: pointer; }
nav button.active { color: var(--primary); border-bottom-color: var(--primary); font-weight: 600; }
main { padding: 12px; }
.panel { display: none; }
.panel.active { display: block; }
.loading { text-align: center; padding: 40px 0; color: var(--text2); }
.spinner { width: 32px; height: 32px; margin: 0 auto 12px; border: 3px solid var(--border);
  border-top-color: var(--primary); border-radius: 50%; animation: spin 1s linear infinite; }
@keyframes spin { to { transform: rotate(360deg); } }
.grid { display: grid; grid-template-columns: 1fr 1fr; gap: 10px; margin-bottom: 12px; }
.kpi { background: var(--card); border-radius: 12px; padding: 14px; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
.kpi .value { font-size: 26px; font-weight: 700; color: var(--primary); }
.kpi .label { font-size: 13px; color: var(--text2); }
.card { background: var(--card); border-radius: 12px; box-shadow: 0 1px 3px rgba(0,0,0,.08); overflow: hidden;
  margin-bottom: 12px; }
.card h2 { font-size: 15px; padding: 12px 14px; border-bottom: 1px solid var(--border); }
.item { display: flex; align-items: center; gap: 10px; padding: 10px 14px; border-bottom: 1px solid var(--border); }
.item:last-child { border-bottom: 0; }
.dot { width: 10px; height: 10px; border-radius: 50%; flex: none; }
.main { flex: 1; min-width: 0; }
.name { font-weight: 600; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.sub { font-size: 13px; color: var(--text2); }
.chip { font-size: 12px; padding: 3px 8px; border-radius: 10px; background: var(--bg); color: var(--text2);
  flex: none; }
.avatar { width: 36px; height: 36px; border-radius: 50%; background: var(--primary); color: #fff; flex: none;
  display: flex; align-items: center; justify-content: center; font-weight: 600; font-size: 14px; }
.empty { padding: 24px; text-align: center; color: var(--text2); }
.badge { display: inline-block; background: var(--primary); color: #fff; border-radius: 14px;
  padding: 4px 12px; font-size: 13px; margin-bottom: 10px; }
.rooms { display: grid; grid-template-columns: repeat(auto-fill, minmax(100px, 1fr)); gap: 10px; }
.room { border-radius: 10px; padding: 12px; border: 2px solid var(--success); background: rgba(76,175,80,.08); }
.room.busy { border-color: var(--danger); background: rgba(244,67,54,.08); }
.room .name { font-size: 16px; }
.error { text-align: center; padding: 32px 12px; }
.error .icon { font-size: 32px; }
.error button, #install button { margin-top: 12px; padding: 8px 18px; border: 0; border-radius: 8px;
  background: var(--primary); color: #fff; font-size: 14px; cursor: pointer; }
footer { text-align: center; font-size: 12px; color: var(--text2); padding: 16px; }
#install { position: fixed; left: 12px; right: 12px; bottom: 12px; display: none; align-items: center; gap: 12px;
  background: var(--card); border-radius: 12px; padding: 12px 14px; box-shadow: 0 4px 16px rgba(0,0,0,.2);
  animation: rise .3s ease-out; }
#install.shown { display: flex; }
#install button { margin-top: 0; }
@keyframes rise { from { transform: translateY(100%); opacity: 0; } to { transform: none; opacity: 1; } }
</style>
</head>
<body>
<header>
  <h1>⚡ Quelmont Mobile</h1>
  <div id="status">Verbinden...</div>
</header>
<nav>
  <button class="active" data-tab="overview">Übersicht</button>
  <button data-tab="bookings">Buchungen</button>
  <button data-tab="guests">Gäste</button>
  <button data-tab="rooms">Zimmer</button>
</nav>
<main>
  <section class="panel active" id="panel-overview">
    <div class="loading"><div class="spinner"></div>Lade Daten...</div>
  </section>
  <section class="panel" id="panel-bookings">
    <div class="loading"><div class="spinner"></div>Lade Buchungen...</div>
  </section>
  <section class="panel" id="panel-guests">
    <div class="loading"><div class="spinner"></div>Lade Gäste...</div>
  </section>
  <section class="panel" id="panel-rooms">
    <div class="loading"><div class="spinner"></div>Lade Zimmer...</div>
  </section>
</main>
<footer>Quelmont Mobile Companion • Read-Only</footer>
<div id="install">
  <div class="main"><div class="name">Zum Startbildschirm hinzufügen</div>
    <div class="sub">Schneller Zugriff wie eine App</div></div>
  <button id="install-button">Hinzufügen</button>
</div>
)HTML";

// Opens the script and holds the helpers the later pieces use. The placeholders stand without
// quotes because scriptString() supplies them. api() keeps a list per address for the life of the
// page, but only when the answer says success; other answers without a list count as empty, and an
// HTTP error rejects the promise. Days are compared as "YYYY-MM-DD" text, which sorts like the
// dates. A stamp with a zone is first turned into local time: 2024-05-01T23:30:00Z is 2 May in
// Berlin. A stay from 10 to 12 May occupies the 10th and 11th; one that starts and ends on the
// same day occupies that day.
const char kScript1[] = R"HTML(<script>
(function () {
'use strict';
var API_BASE = {{API_BASE}};
var API_KEY = {{API_KEY}};
var store = {};

// Every text from the API goes in through textContent, never as markup.
function el(tag, className, text) {
  var node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined && text !== null) node.textContent = String(text);
  return node;
}
function clear(node) { while (node.firstChild) node.removeChild(node.firstChild); }

function api(path) {
  var url = API_BASE + path;
  if (Object.prototype.hasOwnProperty.call(store, url)) return Promise.resolve(store[url]);
  var headers = { 'Accept': 'application/json' };
  if (API_KEY) headers['X-API-Key'] = API_KEY;
  return fetch(url, { headers: headers, cache: 'no-store', credentials: 'omit' }).then(function (r) {
    if (!r.ok) throw new Error('HTTP ' + r.status);
    return r.json();
  }).then(function (envelope) {
    var data = envelope && Array.isArray(envelope.data) ? envelope.data : [];
    if (envelope && envelope.success === true) store[url] = data;
    return data;
  });
}

function pad(n) { return (n < 10 ? '0' : '') + n; }
function ymd(d) { return d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()); }
function todayText() { return ymd(new Date()); }
// The calendar day of a stamp in local time; a stamp without a zone is
// local already.
function dayOf(text) {
  if (typeof text !== 'string' || !text) return '';
  if (/^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?$/.test(text)) return text.slice(0, 10);
  var d = new Date(text);
  return isNaN(d.getTime()) ? '' : ymd(d);
}
function dateOf(day) { var p = day.split('-'); return new Date(+p[0], +p[1] - 1, +p[2]); }
var shortFormat = new Intl.DateTimeFormat('de-DE', { weekday: 'short', day: 'numeric', month: 'short' });
var longFormat = new Intl.DateTimeFormat('de-DE', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });
function shortDate(text) { var d = dayOf(text); return d ? shortFormat.format(dateOf(d)) : '-'; }
function longToday() { return longFormat.format(new Date()); }

var STATUSES = [
  { forms: ['confirmed', 'bestätigt'], color: 'var(--success)', label: 'Bestätigt' },
  { forms: ['checked_in', 'checkedin', 'eingecheckt'], color: 'var(--info)', label: 'Eingecheckt' },
  { forms: ['checked_out', 'checkedout', 'ausgecheckt'], color: 'var(--text2)', label: 'Ausgecheckt' },
  { forms: ['cancelled', 'storniert'], color: 'var(--danger)', label: 'Storniert', inactive: true },
  { forms: ['cancelled_online', 'online storniert'], color: 'var(--danger)', label: 'Online storniert', inactive: true },
  { forms: ['no_show', 'noshow', 'no-show'], color: 'var(--warning)', label: 'No-Show', inactive: true }
];
function statusOf(value) {
  var text = value === undefined || value === null ? '' : String(value);
  var lower = text.toLowerCase();
  for (var i = 0; i < STATUSES.length; i++)
    if (STATUSES[i].forms.indexOf(lower) >= 0) return STATUSES[i];
  return { color: 'var(--success)', label: text };
}

function guestName(b) {
  var g = b && b.guest;
  if (g && typeof g === 'object') return g.full_name || g.display_name || 'Gast';
  return 'Gast';
}
function roomName(b) {
  var r = b && b.room;
  return r && typeof r === 'object' && r.name ? r.name : '?';
}
// A stay fills the nights from its start day to the day before its end.
function occupiesToday(b, today) {
  if (statusOf(b.status).inactive) return false;
  var start = dayOf(b.start_date), end = dayOf(b.end_date);
  if (!start || !end) return false;
  return start <= today && (today < end || (start === end && start === today));
}
function persons(b) {
  var a = Number(b.adults), c = Number(b.children);
  var n = (isFinite(a) ? a : 0) + (isFinite(c) ? c : 0);
  return n > 0 ? n : 1;
}
)HTML";

// The overview waits for bookings and rooms together, so a failure of either shows the error box,
// whose button runs the same loader again. On 12 May a stay from 10 to 12 May counts as a
// departure, but neither its persons nor its room count as present. Rooms are marked by room_id,
// so two bookings in one room count it once; 3 of 8 rooms give 38%. The list of today's bookings
// includes cancelled ones and stops at ten. loadBookings() sorts a copy made by slice(), because
// sort() works in place and would reorder the list that api() keeps for the other tabs.
const char kScript2[] = R"HTML(
function bookingItem(b, line) {
  var item = el('div', 'item');
  var dot = el('span', 'dot');
  dot.style.background = statusOf(b.status).color;
  var main = el('div', 'main');
  main.appendChild(el('div', 'name', guestName(b)));
  main.appendChild(el('div', 'sub', line));
  item.appendChild(dot);
  item.appendChild(main);
  item.appendChild(el('span', 'chip', roomName(b)));
  return item;
}
function stayLine(b) { return shortDate(b.start_date) + ' – ' + shortDate(b.end_date); }
function price(b) {
  if (b.total_price === undefined || b.total_price === null || b.total_price === '') return '-';
  var total = Number(b.total_price);
  if (!b.currency_code || b.currency_code === 'EUR') return '€' + (isFinite(total) ? total.toFixed(2) : '-');
  return b.currency_code + ' ' + b.total_price;
}
function showError(panel, title, retry) {
  clear(panel);
  var box = el('div', 'error');
  box.appendChild(el('div', 'icon', '⚠️'));
  box.appendChild(el('div', 'name', title));
  var button = el('button', '', 'Erneut versuchen');
  button.addEventListener('click', retry);
  box.appendChild(button);
  panel.appendChild(box);
}
function showLoading(panel, text) {
  clear(panel);
  var box = el('div', 'loading');
  box.appendChild(el('div', 'spinner'));
  box.appendChild(document.createTextNode(text));
  panel.appendChild(box);
}
function card(title) {
  var c = el('div', 'card');
  if (title) c.appendChild(el('h2', '', title));
  return c;
}
function kpi(label, value) {
  var k = el('div', 'kpi');
  k.appendChild(el('div', 'value', value));
  k.appendChild(el('div', 'label', label));
  return k;
}

var filled = {};
var status = document.getElementById('status');

function loadOverview() {
  var panel = document.getElementById('panel-overview');
  showLoading(panel, 'Lade Daten...');
  return Promise.all([api('/api/v1/bookings'), api('/api/v1/rooms')]).then(function (results) {
    var bookings = results[0], rooms = results[1], today = todayText();
    var arrivals = 0, departures = 0, guests = 0, busy = {}, todays = [];
    bookings.forEach(function (b) {
      var start = dayOf(b.start_date), end = dayOf(b.end_date);
      var active = occupiesToday(b, today);
      if (start === today && !statusOf(b.status).inactive) arrivals++;
      if (end === today && !statusOf(b.status).inactive) departures++;
      if (active) { guests += persons(b); busy[b.room_id] = true; }
      if (start === today || end === today || (start && end && start <= today && today <= end)) todays.push(b);
    });
    var occupied = rooms.filter(function (r) { return busy[r.id]; }).length;
    clear(panel);
    var grid = el('div', 'grid');
    grid.appendChild(kpi('Belegung', rooms.length ? Math.round(occupied * 100 / rooms.length) + '%' : '0%'));
    grid.appendChild(kpi('Anreisen', arrivals));
    grid.appendChild(kpi('Abreisen', departures));
    grid.appendChild(kpi('Gäste', guests));
    panel.appendChild(grid);
    var list = card('Heutige Buchungen');
    if (!todays.length) list.appendChild(el('div', 'empty', 'Keine Buchungen heute'));
    todays.slice(0, 10).forEach(function (b) {
      list.appendChild(bookingItem(b, stayLine(b) + ' • ' + statusOf(b.status).label));
    });
    panel.appendChild(list);
    status.textContent = 'Verbunden • ' + longToday();
    filled.overview = true;
  }).catch(function () {
    // A reload would need a new pass; loading again keeps the page.
    showError(panel, 'Verbindung fehlgeschlagen', loadOverview);
    status.textContent = 'Offline';
  });
}

function loadBookings() {
  var panel = document.getElementById('panel-bookings');
  showLoading(panel, 'Lade Buchungen...');
  return api('/api/v1/bookings').then(function (bookings) {
    clear(panel);
    panel.appendChild(el('div', 'badge', longToday()));
    var list = card();
    var sorted = bookings.slice().sort(function (a, b) {
      return String(b.start_date || '').localeCompare(String(a.start_date || ''));
    });
    if (!sorted.length) list.appendChild(el('div', 'empty', 'Keine Buchungen'));
    sorted.forEach(function (b) {
      var nights = b.nights === undefined || b.nights === null ? '-' : b.nights;
      list.appendChild(bookingItem(b, stayLine(b) + ' • ' + nights + ' Nächte • ' + price(b)));
    });
    panel.appendChild(list);
    filled.bookings = true;
  }).catch(function () { showError(panel, 'Fehler beim Laden', loadBookings); });
}
)HTML";

// Guests are sorted by booking count, a missing count as 0, and initials() takes the first two
// words: "Haus am See" gives HA. The rooms tab uses the same occupiesToday() as the overview, so
// both agree on which rooms are taken. A tab's name ties four things together: data-tab, the
// panel's id, the key in loaders and the key in filled; a new tab needs them all. After a failure
// filled stays unset, so opening the tab again tries once more. loadOverview() is called last,
// because variables such as filled and status have no value until their lines have run.
const char kScript3[] = R"HTML(
function initials(name) {
  var words = String(name).trim().split(/\s+/).filter(function (w) { return w; });
  var text = words.slice(0, 2).map(function (w) { return w.charAt(0); }).join('').toUpperCase();
  return text || '?';
}

function loadGuests() {
  var panel = document.getElementById('panel-guests');
  showLoading(panel, 'Lade Gäste...');
  return api('/api/v1/guests').then(function (guests) {
    clear(panel);
    var list = card();
    var sorted = guests.slice().sort(function (a, b) {
      return (Number(b.booking_count) || 0) - (Number(a.booking_count) || 0);
    });
    if (!sorted.length) list.appendChild(el('div', 'empty', 'Keine Gäste'));
    sorted.forEach(function (g) {
      var name = g.full_name || g.display_name || 'Unbekannt';
      var place = g.city && g.country ? g.city + ', ' + g.country : (g.city || g.country || '');
      var line = (place ? place + ' • ' : '') + (Number(g.booking_count) || 0) + ' Buchungen';
      var item = el('div', 'item');
      item.appendChild(el('div', 'avatar', initials(name)));
      var main = el('div', 'main');
      main.appendChild(el('div', 'name', name));
      main.appendChild(el('div', 'sub', line));
      item.appendChild(main);
      list.appendChild(item);
    });
    panel.appendChild(list);
    filled.guests = true;
  }).catch(function () { showError(panel, 'Fehler beim Laden', loadGuests); });
}

function loadRooms() {
  var panel = document.getElementById('panel-rooms');
  showLoading(panel, 'Lade Zimmer...');
  return Promise.all([api('/api/v1/rooms'), api('/api/v1/bookings')]).then(function (results) {
    var rooms = results[0], bookings = results[1], today = todayText(), busy = {};
    bookings.forEach(function (b) { if (occupiesToday(b, today)) busy[b.room_id] = true; });
    clear(panel);
    var grid = el('div', 'rooms');
    rooms.forEach(function (r) {
      var occupied = !!busy[r.id];
      var box = el('div', occupied ? 'room busy' : 'room');
      box.appendChild(el('div', 'name', r.name));
      var type = r.room_type && typeof r.room_type === 'object' && r.room_type.name ? ' • ' + r.room_type.name : '';
      box.appendChild(el('div', 'sub', (occupied ? 'Belegt' : 'Frei') + type));
      grid.appendChild(box);
    });
    panel.appendChild(grid);
    filled.rooms = true;
  }).catch(function () { showError(panel, 'Fehler beim Laden', loadRooms); });
}

var loaders = { overview: loadOverview, bookings: loadBookings, guests: loadGuests, rooms: loadRooms };
var buttons = document.querySelectorAll('nav button');
Array.prototype.forEach.call(buttons, function (button) {
  button.addEventListener('click', function () {
    var tab = button.getAttribute('data-tab');
    Array.prototype.forEach.call(buttons, function (b) { b.classList.toggle('active', b === button); });
    Array.prototype.forEach.call(document.querySelectorAll('.panel'), function (p) {
      p.classList.toggle('active', p.id === 'panel-' + tab);
    });
    if (!filled[tab]) loaders[tab]();
  });
});

// The pass in the address is used up; keep it out of the history.
if (window.history && history.replaceState && location.search) history.replaceState(null, '', location.pathname);

var standalone = window.navigator.standalone === true
  || (window.matchMedia && window.matchMedia('(display-mode: standalone)').matches);
var install = document.getElementById('install');
window.addEventListener('load', function () {
  setTimeout(function () {
    if (!standalone && /iPhone|iPad|iPod|Android/.test(navigator.userAgent)) install.classList.add('shown');
  }, 3000);
});
document.getElementById('install-button').addEventListener('click', function () {
  if (standalone) return;
  alert('Tippen Sie auf „Teilen“ → „Zum Home-Bildschirm“ (iOS) oder Menü → „App installieren“ (Android)');
  install.classList.remove('shown');
});

loadOverview();
})();
</script>
</body>
</html>
)HTML";

} // namespace

namespace MobileDashboardPage {

// Turns a text into a JavaScript string literal, quotes included, that can stand inside a script
// element. JSON supplies the quotes and the usual escapes; the replacements after it deal with
// what JSON permits but an HTML page or an older script engine trips over. They change only the
// spelling, so the script reads back exactly the text that was passed in.
QString scriptString(const QString &text)
{
    // The text travels as the only element of an array, since a QJsonDocument has an array or an
    // object at its top, not a bare string. The compact form puts no blanks or line breaks around
    // the element, which the cut below relies on.
    QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the bracket at each end and keeps the quotes. For the text a"b the array is ["a\"b"]
    // with 8 bytes, and the 6 bytes from position 1 are the literal "a\"b".
    json = json.mid(1, json.size() - 2);
    // The JSON bytes are UTF-8, where each of the two line separators takes three bytes. Decoded,
    // each is a single QChar that replace() can match.
    QString literal = QString::fromUtf8(json);
    // JSON leaves "/" and the line separators alone; a script must not.
    literal.replace(QLatin1String("</"), QLatin1String("<\\/"));
    // An HTML parser that meets "<!--" and then "<script" inside a script no longer ends it at the
    // next closing tag, and the rest of the page would be swallowed. In a JavaScript string "\!"
    // is simply "!", so the value stays the same.
    literal.replace(QLatin1String("<!--"), QLatin1String("<\\!--"));
    // Before ES2019 JavaScript took U+2028 and U+2029 for line ends, and a line end within a
    // quoted string is a syntax error that stops the whole script. Written as an escape of six
    // characters, each still gives the same character when the script runs.
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    // From here on the text is meant for a script only: "\!" is no valid JSON escape, so a JSON
    // parser may reject it.
    return literal;
}

// Returns the finished page. apiBase is put directly before paths such as /api/v1/rooms, so it
// should not end in a slash: a base of "/" would give "//api/v1/rooms", which a browser takes for
// a host named api. An empty base asks the host the page came from. A base on another origin works
// only if that server allows the X-API-Key header through CORS.
QString render(const QString &apiBase, const QString &apiKey)
{
    // kScript1 opens the script element and its function, and kScript3 closes them along with the
    // page, so the order is fixed. The literals hold letters beyond ASCII, hence fromUtf8(). Each
    // piece is decoded on its own, so a new split must not fall inside a multi-byte letter.
    QString page = QString::fromUtf8(kHead) + QString::fromUtf8(kScript1) + QString::fromUtf8(kScript2)
        + QString::fromUtf8(kScript3);
    // The placeholder must match the one in kScript1 letter for letter. One left in place would be
    // a syntax error in the browser, and no part of the script would run, so the panels would keep
    // showing their loading text.
    page.replace(QLatin1String("{{API_BASE}}"), scriptString(apiBase));
    // The key needs the same quoting, as a quote or backslash in it would otherwise break the
    // literal. For an empty key the script leaves out the X-API-Key header instead of sending it
    // blank.
    page.replace(QLatin1String("{{API_KEY}}"), scriptString(apiKey));
    // The head declares UTF-8, so the page has to be encoded that way when it is sent; otherwise
    // the umlauts in the labels come out wrong.
    return page;
}

} // namespace MobileDashboardPage
