// A small browser display: follows the runtime's screens over its WebSocket
// protocol and sends operator input back as messages.
(function () {
  'use strict';
  var screenBox = document.getElementById('screen');
  var statusLine = document.getElementById('status');
  var statusText = '';
  var toastBox = document.getElementById('toast');
  var socket = null;
  var toastTimer = 0;
  var editing = null;
  var popupId = '';
  var held = {};
  var heartbeat = 0;
  var dim = null;
  // The key under which the gateway gives this page's drawings.
  var drawingsKey = '';
  // The elements shown and their nodes, by layer and id (a popup's element may have the id of one
  // of the screen below it): a patch marked delta carries only those that changed.
  var shown = Object.create(null);
  var nodes = Object.create(null);
  function keyOf(e) { return (e.layer === 'popup' ? 'popup' : 'screen') + ':' + e.id; }
  // The runtime sends something (a patch, a beat) at least every beatMs: when nothing came for two of them the
  // connection is taken for lost, though no close came, and what the page shows is marked stale.
  var beatMs = 2000;
  var heardAt = 0;
  var live = false;
  var staleSince = 0;
  // The screen the display was on: a new connection goes back to it.
  var lastScreen = '';
  var reconnects = 0;
  // The runtime's clock as its hello and beats tell it ("at"), and when the page heard it: an entry names, on that
  // clock, the time by which it must reach the runtime, the time the page takes its connection for lost unless
  // more comes. The runtime writes no entry that comes later, so a held one is never written behind the
  // operator's back.
  // A message is never heard before it was sent, so the largest lead of the runtime's clock over the page's seen
  // on a connection is the nearest to it; messages that waited behind a dialog give smaller ones.
  var runtimeLead = null;
  var heardTick = 0;
  // Entries sent and not yet confirmed, by their field: until the runtime tells how one went the field shows it,
  // marked as not confirmed.
  var pending = Object.create(null);
  var entryCount = 0;

  // True when the message went to a live connection.
  function send(message) {
    if (!live || !socket || socket.readyState !== WebSocket.OPEN) return false;
    socket.send(JSON.stringify(message));
    return true;
  }

  function entryDeadline() {
    return runtimeLead + heardTick + 2 * beatMs;
  }

  function fieldOf(key) {
    var node = nodes[key];
    return node && node.firstChild && node.firstChild.tagName === 'INPUT' ? node.firstChild : null;
  }

  // The field gives up its entry and shows the runtime's value, marked as the entry ended.
  function settle(key, mark, why) {
    delete pending[key];
    var field = fieldOf(key);
    if (!field) return;
    field.classList.remove('pending');
    field.classList.remove('outdated');
    if (mark) field.classList.add(mark);
    field.title = why || '';
    if (nodes[key].payload) field.value = look(nodes[key].payload).text;
  }

  function onEntered(m) {
    var key = Object.keys(pending).filter(function (k) { return pending[k].entry === m.entry; })[0];
    if (key === undefined) return;
    if (m.ok === true) {
      settle(key, '', '');
    } else {
      settle(key, 'unsent', 'The entry ' + pending[key].text + ' was not written');
      if (m.late === true) showToast('Not written: the entry reached the runtime too late.');
    }
  }

  // An entry goes with the time by which it must reach the runtime, counted from what the page heard last. When
  // that was a while ago (a dialog held the page, messages wait behind it) the entry waits for the next message.
  var awaiting = [];
  var notSent = 'Not sent: no connection to the runtime. The entry was not written.';
  function enter(key, message) {
    if (performance.now() - heardTick > beatMs) {
      awaiting.push({ key: key, message: message });
      return;
    }
    message.until = entryDeadline();
    if (!send(message)) {
      settle(key, 'unsent', 'The entry ' + pending[key].text + ' was not written');
      showToast(notSent);
    }
  }
  function sendAwaiting() {
    var waiting = awaiting;
    awaiting = [];
    waiting.forEach(function (w) { if (pending[w.key]) enter(w.key, w.message); });
  }

  // The connection went before the runtime told how the entries went: they may or may not have been written in
  // time, never later; the fields show the runtime's value. Those that waited to be sent never went.
  function lostEntries() {
    var waiting = awaiting;
    awaiting = [];
    waiting.forEach(function (w) {
      if (pending[w.key]) settle(w.key, 'unsent', 'The entry ' + pending[w.key].text + ' was not written');
    });
    if (waiting.length) showToast(notSent);
    var keys = Object.keys(pending);
    if (!keys.length) return;
    keys.forEach(function (key) {
      settle(key, 'unconfirmed', 'The entry ' + pending[key].text + ' was not confirmed by the runtime');
    });
    showToast('Not confirmed: the connection to the runtime was lost. The field shows the runtime\'s value.');
  }

  function markStale(on) {
    if (on && !staleSince) staleSince = Date.now();
    if (!on) staleSince = 0;
    screenBox.classList.toggle('stale', on);
    statusLine.dataset.stale = on ? 'true' : '';
    if (on) {
      var since = new Date(staleSince);
      var two = function (n) { return (n < 10 ? '0' : '') + n; };
      statusLine.textContent = 'no connection to the runtime since ' + two(since.getHours()) + ':' + two(since.getMinutes())
        + ':' + two(since.getSeconds()) + ' · values are stale';
    }
  }

  // Input into a popup names the popup's screen; the page's own elements go to the current screen.
  function onScreenOf(e, message) {
    if (e.layer === 'popup' && popupId) message.screenId = popupId;
    return message;
  }

  // A held button is pressed towards the engine until it is let go; the
  // heartbeat keeps the engine's hold watchdog from releasing it meanwhile.
  function press(e) {
    var key = keyOf(e);
    if (held[key]) return;
    held[key] = onScreenOf(e, { elementId: e.id });
    send(Object.assign({ t: 'momentary', phase: 'press' }, held[key]));
    if (!heartbeat) {
      heartbeat = setInterval(function () {
        Object.keys(held).forEach(function (k) {
          send(Object.assign({ t: 'jogHeartbeat' }, held[k]));
        });
      }, 300);
    }
  }

  function release(key) {
    if (!held[key]) return;
    var where = held[key];
    delete held[key];
    send(Object.assign({ t: 'momentary', phase: 'release' }, where));
    if (Object.keys(held).length === 0) {
      clearInterval(heartbeat);
      heartbeat = 0;
    }
  }

  function releaseAll() { Object.keys(held).forEach(release); }

  // The runtime runs clicks and entries as confirmed: an element marked confirm
  // is asked about here, and a no is told to the runtime, which writes nothing.
  function confirmed(e, input) {
    if (e.confirm !== true || window.confirm('确定执行？')) return true;
    send(onScreenOf(e, { t: 'declined', event: input, elementId: e.id }));
    return false;
  }

  function clickElement(e) {
    if (confirmed(e, 'click'))
      send(onScreenOf(e, { t: 'action', event: 'click', elementId: e.id }));
  }

  function showDim(on) {
    if (!on) {
      if (dim) dim.hidden = true;
      return;
    }
    if (!dim) {
      dim = document.createElement('div');
      dim.id = 'popup-dim';
      dim.addEventListener('click', function () { send({ t: 'closepopup' }); });
      screenBox.appendChild(dim);
    }
    dim.hidden = false;
  }

  function showToast(text) {
    toastBox.textContent = text;
    toastBox.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { toastBox.hidden = true; }, 2500);
  }

  function shownValue(e) {
    if (e.text !== undefined) return String(e.text);
    if (e.value === undefined || e.value === null) return '';
    if (typeof e.value === 'number' && e.decimals !== undefined) return e.value.toFixed(Number(e.decimals));
    return String(e.value);
  }

  // The payload readers of the runtime window's widgets, so that both displays read a key alike.
  function truthy(v) { return v === true || v === 1 || v === 'true' || v === '1'; }
  // An align in any letter case, as the window takes it.
  function alignOf(e) { return e.align === undefined || e.align === null ? '' : String(e.align).trim().toLowerCase(); }
  function num(v, fallback) {
    if (v === undefined || v === null || v === '') return fallback;
    var n = Number(v);
    return isNaN(n) ? fallback : n;
  }
  function colour(v, fallback) { return v !== undefined && v !== null && String(v) !== '' ? String(v) : fallback; }
  function textOf(v, fallback) { return v !== undefined && v !== null ? String(v) : fallback; }
  function valueText(v, decimals, unit) {
    if (v === undefined || v === null || v === '' || typeof v === 'boolean') return '';
    var n = Number(v);
    if (isNaN(n)) return '';
    var s = n.toFixed(Math.max(0, Math.min(20, Math.round(decimals))));
    return unit ? s + ' ' + unit : s;
  }
  function ratio(v, lo, hi) {
    var n = Number(v);
    if (!(hi > lo) || isNaN(n)) return 0;
    return Math.max(0, Math.min(1, (n - lo) / (hi - lo)));
  }
  function optionTexts(e) {
    var raw = e.options !== undefined ? e.options : e.items;
    var texts = [];
    if (typeof raw === 'string') {
      raw.split(',').forEach(function (part) {
        var p = part.trim();
        if (p === '') return;
        var eq = p.indexOf('=');
        texts.push(eq >= 0 ? p.substring(eq + 1).trim() : p);
      });
    } else {
      list(raw).forEach(function (option) {
        texts.push(option !== null && typeof option === 'object' ? String(option.label || option.text || option.key || '')
          : textOf(option, ''));
      });
    }
    return texts;
  }
  // The time as the window's clock writes it: hh:mm:ss, with the date and the weekday when asked.
  function clockText(e, now) {
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    var t = two(now.getHours()) + ':' + two(now.getMinutes()) + ':' + two(now.getSeconds());
    if (truthy(e.showDate)) t = now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate()) + ' ' + t;
    if (truthy(e.showWeek)) t = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'][now.getDay()] + ' ' + t;
    return t;
  }
  // The display's size (the window's) and how the screen is fitted into it; the screen's own size.
  var display = { w: 1280, h: 800, fit: 'contain' };
  var design = { w: 0, h: 0 };
  var fitX = 1, fitY = 1;
  // As the window: the screen scaled to fit the display whole (or stretched to fill it when asked),
  // centred, its elements placed and sized by the scale and drawn at their scaled size.
  function fitScreen() {
    var w = design.w > 0 ? design.w : 800, h = design.h > 0 ? design.h : 480;
    fitX = display.fit === 'stretch' ? display.w / w : Math.min(display.w / w, display.h / h);
    fitY = display.fit === 'stretch' ? display.h / h : fitX;
    screenBox.style.width = w * fitX + 'px';
    screenBox.style.height = h * fitY + 'px';
    screenBox.style.marginTop = (display.h - h * fitY) / 2 + 'px';
  }
  function sizeOf(e) { return { w: (Number(e.w) || 0) * fitX, h: (Number(e.h) || 0) * fitY }; }

  // The canvas kinds, drawn as the window's canvases draw them, in an SVG of the element's size.
  var svgNs = 'http://www.w3.org/2000/svg';
  function svgOf(node, w, h) {
    var svg = document.createElementNS(svgNs, 'svg');
    svg.setAttribute('width', w);
    svg.setAttribute('height', h);
    node.textContent = '';
    node.appendChild(svg);
    return svg;
  }
  function shape(svg, tag, attrs) {
    var s = document.createElementNS(svgNs, tag);
    Object.keys(attrs).forEach(function (k) { s.setAttribute(k, attrs[k]); });
    svg.appendChild(s);
    return s;
  }
  // Only a real array is a list: an object with a length (say of a billion) is none.
  function list(v) { return Array.isArray(v) ? v : []; }
  // A list's rows as objects: a row that is none (null, a number) is an empty row.
  function rowsOf(v) { return list(v).map(function (r) { return r !== null && typeof r === 'object' ? r : {}; }); }

  function drawAnalogClock(node, e, now) {
    var size = sizeOf(e), w = size.w, h = size.h;
    var svg = svgOf(node, w, h);
    var c = colour(e.color, '#334155');
    var r = Math.min(w, h) / 2 - 2;
    if (r <= 2) return;
    var cx = w / 2, cy = h / 2;
    var line = function (a, from, to, width, stroke, cls) {
      shape(svg, 'line', { x1: cx + from * Math.sin(a), y1: cy - from * Math.cos(a), x2: cx + to * Math.sin(a),
        y2: cy - to * Math.cos(a), stroke: stroke, 'stroke-width': width, 'stroke-linecap': cls ? 'round' : 'butt',
        'class': cls || 'tick' });
    };
    shape(svg, 'circle', { cx: cx, cy: cy, r: r, fill: 'none', stroke: c, 'stroke-width': Math.max(1, r / 30) });
    for (var i = 0; i < 12; ++i)
      line(i * Math.PI / 6, i % 3 === 0 ? r * 0.82 : r * 0.9, r * 0.97, Math.max(1, r / 30), c, '');
    var sec = now.getSeconds(), min = now.getMinutes() + sec / 60, hour = (now.getHours() % 12) + min / 60;
    line(hour / 12 * 2 * Math.PI, 0, r * 0.5, Math.max(2, r / 12), c, 'hand');
    line(min / 60 * 2 * Math.PI, 0, r * 0.75, Math.max(1.5, r / 18), c, 'hand');
    line(sec / 60 * 2 * Math.PI, 0, r * 0.85, Math.max(1, r / 40), '#EF4444', 'hand');
    shape(svg, 'circle', { cx: cx, cy: cy, r: Math.max(2, r / 20), fill: '#EF4444' });
  }

  // A trend's pens are drawn in the samples' own terms, placed by each line's transform: x is the sample's time from
  // the window's first drawn, or its count from the pen's first, and the transform fits the window to the width. A
  // step of the window (followStep) then drops and adds its points and moves the transforms, work for the samples
  // that came, not for the window.
  function drawTrend(node, e) {
    var step = e.stepped;
    delete e.stepped;
    if (step && stepTrend(node, e, step)) return;
    var size = sizeOf(e), w = size.w, h = size.h;
    var svg = svgOf(node, w, h);
    var history = truthy(e.historyMode);
    shape(svg, 'rect', { x: 0, y: 0, width: w, height: h, fill: colour(e.background, '#0F172A') });
    for (var g = 1; g <= 4; ++g) {
      var gy = Math.round(h * g / 5) + 0.5;
      shape(svg, 'line', { x1: 0, y1: gy, x2: w, y2: gy, stroke: '#334155', 'stroke-width': 1 });
    }
    var pens = list(e.penTags), colors = list(e.penColors);
    var fallback = ['#22C55E', '#3B82F6', '#F59E0B', '#EF4444'];
    var samples = e.samples || {}, times = e.sampleTimes || {};
    var lo = num(e.min, 0), hi = num(e.max, 100);
    var t0 = Infinity, t1 = -Infinity;
    for (var p = 0; p < pens.length && history; ++p) {
      var ts = list(times[pens[p]]);
      if (ts.length !== list(samples[pens[p]]).length) continue;
      for (var k = 0; k < ts.length; ++k) { t0 = Math.min(t0, Number(ts[k])); t1 = Math.max(t1, Number(ts[k])); }
    }
    var drawn = { frame: trendFrame(e), svg: svg, origin: t0, lines: [] };
    for (var i = 0; i < pens.length; ++i) {
      var values = list(samples[pens[i]]), stamps = list(times[pens[i]]);
      if (values.length === 0) continue;
      var timed = history && stamps.length === values.length && t1 > t0;
      var points = values.map(function (v, n) {
        var x = timed ? Number(stamps[n]) - t0 : (values.length > 1 ? n : w / 2);
        return x + ',' + (h - ratio(v, lo, hi) * h);
      });
      var line = shape(svg, 'polyline', { points: points.join(' '), fill: 'none', 'stroke-width': 2, 'class': 'pen',
        'vector-effect': 'non-scaling-stroke', stroke: colour(colors[i], fallback[i % fallback.length]) });
      drawn.lines.push({ pen: pens[i], line: line, timed: timed, base: 0, count: values.length });
    }
    placeTrendLines(drawn, w, t0, t1);
    node.trendDrawn = drawn;
    if (history) {
      var mark = shape(svg, 'text', { 'class': 'part', x: w - 4, y: 16, 'text-anchor': 'end', fill: '#F59E0B', 'font-size': 12, 'font-weight': 'bold' });
      mark.textContent = 'H';
    }
  }
  // What a step leaves as it was: a trend whose frame changed is drawn anew.
  function trendFrame(e) {
    var size = sizeOf(e);
    return JSON.stringify([size.w, size.h, truthy(e.historyMode), num(e.min, 0), num(e.max, 100), list(e.penTags),
      list(e.penColors), colour(e.background, '#0F172A')]);
  }
  function placeTrendLines(drawn, w, t0, t1) {
    drawn.lines.forEach(function (l) {
      var scale = l.timed ? w / (t1 - t0) : l.count > 1 ? w / (l.count - 1) : 1;
      var shift = l.timed ? -(t0 - drawn.origin) * scale : l.count > 1 ? -l.base * scale : 0;
      l.line.setAttribute('transform', 'matrix(' + scale + ' 0 0 1 ' + shift + ' 0)');
    });
  }
  // Takes a step into the lines drawn; false when the trend is to be drawn anew: its frame changed, a pen's line
  // came or went or changed its kind, its times do not go on in order, or its numbers grew too large to draw exactly.
  function stepTrend(node, e, step) {
    var drawn = node.trendDrawn;
    if (!drawn || drawn.frame !== trendFrame(e) || node.firstChild !== drawn.svg) return false;
    var size = sizeOf(e), w = size.w, h = size.h;
    var samples = e.samples || {}, times = e.sampleTimes || {};
    var lo = num(e.min, 0), hi = num(e.max, 100);
    var pens = list(e.penTags).filter(function (pen) { return list(samples[pen]).length > 0; });
    if (pens.length !== drawn.lines.length) return false;
    var t0 = Infinity, t1 = -Infinity;
    for (var i = 0; i < pens.length; ++i) {
      var l = drawn.lines[i], values = list(samples[pens[i]]), stamps = list(times[pens[i]]), moved = step[pens[i]];
      if (l.pen !== pens[i] || !moved || l.count - moved.drop + moved.add !== values.length) return false;
      if (!l.timed && (values.length < 2 || l.count < 2 || l.base + moved.drop > 1e6)) return false;
      // A pen drawn by its count in a history may have the times that place it now.
      if (!l.timed && truthy(e.historyMode) && stamps.length === values.length) return false;
      if (l.timed) {
        if (stamps.length !== values.length) return false;
        for (var n = Math.max(1, values.length - moved.add); n < values.length; ++n)
          if (!(Number(stamps[n]) > Number(stamps[n - 1]))) return false;
        t0 = Math.min(t0, Number(stamps[0]));
        t1 = Math.max(t1, Number(stamps[values.length - 1]));
      }
    }
    if (t1 > -Infinity && (!(t1 > t0) || t0 - drawn.origin > 1e9)) return false;
    drawn.lines.forEach(function (l, i) {
      var values = list(samples[l.pen]), stamps = list(times[l.pen]), moved = step[l.pen];
      for (var d = 0; d < moved.drop; ++d) l.line.points.removeItem(0);
      l.base += moved.drop;
      for (var n = values.length - moved.add; n < values.length; ++n) {
        var point = drawn.svg.createSVGPoint();
        point.x = l.timed ? Number(stamps[n]) - drawn.origin : l.base + n;
        point.y = h - ratio(values[n], lo, hi) * h;
        l.line.points.appendItem(point);
      }
      l.count = values.length;
    });
    placeTrendLines(drawn, w, t0, t1);
    return true;
  }

  function drawChart(node, e) {
    var size = sizeOf(e), w = size.w, h = size.h;
    var svg = svgOf(node, w, h);
    var items = rowsOf(e.chartItems);
    if (items.length === 0 || w <= 0 || h <= 0) return;
    var legend = e.showLegend !== false && e.showLegend !== 'false';
    var named = { primary: '#3B82F6', warning: '#F59E0B', danger: '#EF4444', lampOn: '#22C55E' };
    var colors = textOf(e.colors, '').split(',').map(function (c) { c = c.trim(); return named[c] !== undefined ? named[c] : c; })
      .filter(function (c) { return c !== ''; });
    if (!colors.length) colors = ['#3B82F6', '#F59E0B', '#EF4444'];
    var values = items.map(function (it) { return Math.max(0, num(it.value, 0)); });
    var sum = values.reduce(function (a, b) { return a + b; }, 0), top = Math.max.apply(null, values.concat([0]));
    var textColour = colour(e.color, '#E5E7EB');
    var type = String(e.chartType || 'bar').toLowerCase();
    if (type === 'pie' || type === 'fan' || type === 'donut') {
      var room = legend ? Math.min(90, w * 0.35) : 0;
      var r = Math.max(0, Math.min(w - room, h) / 2 - 2), cx = (w - room) / 2, cy = h / 2, a = -Math.PI / 2;
      values.forEach(function (v, p) {
        if (sum <= 0) return;
        var span = v / sum * 2 * Math.PI, b = a + span;
        shape(svg, 'path', { 'class': 'item', fill: colors[p % colors.length], d: 'M' + cx + ',' + cy + ' L' + (cx + r * Math.cos(a)) + ','
          + (cy + r * Math.sin(a)) + ' A' + r + ',' + r + ' 0 ' + (span > Math.PI ? 1 : 0) + ' 1 ' + (cx + r * Math.cos(b)) + ','
          + (cy + r * Math.sin(b)) + ' Z' });
        a = b;
      });
      if (legend) items.forEach(function (it, l) {
        shape(svg, 'rect', { x: w - room + 4, y: 4 + l * 16, width: 10, height: 10, fill: colors[l % colors.length] });
        shape(svg, 'text', { x: w - room + 18, y: 4 + l * 16 + 9, fill: textColour, 'font-size': 11 }).textContent = textOf(it.name, '');
      });
      return;
    }
    var label = legend ? 18 : 0, n = values.length;
    var barW = Math.max(4, (w - 4 * (n - 1)) / n), plotH = h - label;
    values.forEach(function (v, b) {
      var bh = top > 0 ? v / top * plotH : 0;
      shape(svg, 'rect', { 'class': 'item', x: b * (barW + 4), y: plotH - bh, width: barW, height: bh, fill: colors[b % colors.length] });
      if (legend) shape(svg, 'text', { x: b * (barW + 4) + barW / 2, y: h - 5, 'text-anchor': 'middle', fill: textColour,
        'font-size': 11 }).textContent = textOf(items[b].name, '');
    });
  }
  var drawnKinds = { AnalogClock: function (node, e) { drawAnalogClock(node, e, new Date()); }, Trend: drawTrend, Chart: drawChart };

  // The kinds the window paints on a canvas are painted here with the same strokes, on a canvas of the
  // element's size.
  function canvasOf(node, w, h) {
    var c = document.createElement('canvas');
    var scale = window.devicePixelRatio || 1;
    c.width = Math.max(1, Math.round(w * scale));
    c.height = Math.max(1, Math.round(h * scale));
    c.className = 'piece';
    c.style.width = w + 'px';
    c.style.height = h + 'px';
    node.appendChild(c);
    var ctx = c.getContext('2d');
    ctx.scale(scale, scale);
    return ctx;
  }
  // A box of the window's widget with its style and classes, set in its parent's flow.
  function part(parent, style, cls) {
    var p = document.createElement('div');
    p.className = cls;
    Object.keys(style).forEach(function (k) { p.style[k] = style[k]; });
    parent.appendChild(p);
    return p;
  }
  // A text of a row of the window's widget (a menu entry, a key), set in its parent's flow.
  function flowText(parent, text, style) {
    var t = part(parent, style, 'caption');
    t.textContent = text;
    return t;
  }
  // A rectangle of the window's widget: its place, size, colours and corners, in the element's pixels.
  function piece(parent, style, cls) { return part(parent, style, 'piece' + (cls ? ' ' + cls : '')); }
  // A text of the window's widget; a mark (a tick, a step's sign) is no shown value. An empty text is left out.
  function label(parent, text, style, mark) {
    if (text === '') return null;
    var t = piece(parent, style, mark ? 'mark' : 'caption');
    t.textContent = text;
    return t;
  }
  function px(n) { return n + 'px'; }
  function notOff(v) { return v !== false && v !== 'false' && v !== 0 && v !== '0'; }

  // Dash patterns in line widths, as the window's canvas measures them.
  function dashes(style, w) {
    var s = String(style || 'solid').toLowerCase();
    var dot = Math.max(1, 0.8 * w) / w;
    if (s === 'dash' || s === 'dashed') return [3, 2];
    if (s === 'dot' || s === 'dotted') return [dot, 1.6];
    if (s === 'dashdot' || s === 'dash-dot') return [3, 1.5, dot, 1.5];
    if (s === 'dashdotdot' || s === 'dash-dot-dot') return [3, 1.5, dot, 1.5, dot, 1.5];
    return [];
  }
  function inWidths(ctx, pattern) { ctx.setLineDash(pattern.map(function (d) { return d * ctx.lineWidth; })); }
  // "x,y" pairs in fractions of the box, separated by ";" or "|".
  function shapePoints(e, w, h) {
    var out = [];
    if (typeof e.points !== 'string' || e.points.trim() === '') return out;
    e.points.trim().split(/[;|]+/).forEach(function (part) {
      var xy = part.trim().split(/[\s,]+/);
      if (xy.length === 2 && !isNaN(Number(xy[0])) && !isNaN(Number(xy[1]))) out.push({ x: Number(xy[0]) * w, y: Number(xy[1]) * h });
    });
    return out;
  }
  function centreLine(w, h) {
    return h > w ? [{ x: w / 2, y: 0 }, { x: w / 2, y: h }] : [{ x: 0, y: h / 2 }, { x: w, y: h / 2 }];
  }
  function trace(ctx, pts, close) {
    ctx.beginPath();
    pts.forEach(function (p, i) { if (i === 0) ctx.moveTo(p.x, p.y); else ctx.lineTo(p.x, p.y); });
    if (close) ctx.closePath();
  }
  function triangle(direction, w, h) {
    var d = String(direction || 'right').toLowerCase();
    if (d === 'left') return [{ x: w, y: 0 }, { x: 0, y: h / 2 }, { x: w, y: h }];
    if (d === 'up') return [{ x: w / 2, y: 0 }, { x: w, y: h }, { x: 0, y: h }];
    if (d === 'down') return [{ x: 0, y: 0 }, { x: w, y: 0 }, { x: w / 2, y: h }];
    return [{ x: 0, y: 0 }, { x: w, y: h / 2 }, { x: 0, y: h }];
  }
  function arrow(direction, w, h) {
    var d = String(direction || 'right').toLowerCase();
    var upright = d === 'up' || d === 'down';
    var along = upright ? h : w, across = upright ? w : h;
    var head = Math.min(along * 0.45, across), t = across * 0.35;
    // Drawn pointing right in (along, across) space, then turned.
    var base = [[0, (across - t) / 2], [along - head, (across - t) / 2], [along - head, 0], [along, across / 2],
      [along - head, across], [along - head, (across + t) / 2], [0, (across + t) / 2]];
    return base.map(function (p) {
      if (d === 'left') return { x: along - p[0], y: p[1] };
      if (d === 'up') return { x: p[1], y: along - p[0] };
      if (d === 'down') return { x: p[1], y: p[0] };
      return { x: p[0], y: p[1] };
    });
  }
  // The offset of a pipe's flowing dashes, as far on as the window's have moved since the page began.
  var flowStart = Date.now();
  function flowing(e) {
    return e.type === 'Pipe' && notOff(e.showFlow) && (e.flow !== undefined && e.flow !== null ? truthy(e.flow) : truthy(e.active));
  }
  function drawPipe(ctx, e, w, h) {
    var line = shapePoints(e, w, h);
    if (line.length < 2) line = centreLine(w, h);
    var body = Math.max(2, num(e.strokeWidth, 12));
    ctx.setLineDash([]);
    ctx.lineCap = 'butt';
    ctx.strokeStyle = colour(e.stroke, '#334155'); ctx.lineWidth = body + 2;
    trace(ctx, line, false); ctx.stroke();
    ctx.strokeStyle = colour(e.background, '#64748B'); ctx.lineWidth = body;
    trace(ctx, line, false); ctx.stroke();
    if (notOff(e.showJoints)) {
      ctx.fillStyle = colour(e.stroke, '#334155');
      for (var j = 1; j < line.length - 1; ++j) ctx.fillRect(line[j].x - body / 2 - 3, line[j].y - body / 2 - 3, body + 6, body + 6);
    }
    if (notOff(e.showFlow)) {
      ctx.strokeStyle = colour(e.flowColor, '#38BDF8');
      ctx.lineWidth = Math.max(1.5, num(e.flowWidth, Math.max(2, 0.35 * body)));
      inWidths(ctx, [3, 3]);
      if (flowing(e)) {
        var back = ['reverse', 'back', 'left', 'up'].indexOf(String(e.flowDirection || '').toLowerCase()) >= 0 ? 1 : -1;
        ctx.lineDashOffset = (back * num(e.flowSpeed, 40) * (Date.now() - flowStart) / 1000) % 1000;
      }
      trace(ctx, line, false); ctx.stroke();
    }
  }
  function drawShape(node, e) {
    var size = sizeOf(e), w = size.w, h = size.h, type = String(e.type || 'Rectangle');
    if (type === 'Hotspot' || w <= 0 || h <= 0) return;
    var ctx = canvasOf(node, w, h);
    var lineLike = type === 'Line' || type === 'Polyline' || type === 'Pipe';
    var sw = num(e.strokeWidth, type === 'Arc' ? 3 : (lineLike ? 2 : 0));
    var stroke = colour(e.stroke, colour(e.color, '#94A3B8'));
    var fill = colour(e.background, '');
    ctx.lineJoin = 'round';
    ctx.lineWidth = Math.max(sw, 0.5);
    ctx.strokeStyle = stroke;
    if (type === 'Pipe') return drawPipe(ctx, e, w, h);
    inWidths(ctx, dashes(e.lineStyle, Math.max(sw, 1)));
    if (type === 'Arrow' || type === 'Triangle') {
      trace(ctx, type === 'Arrow' ? arrow(e.direction, w, h) : triangle(e.direction, w, h), true);
      ctx.fillStyle = fill !== '' ? fill : colour(e.stroke, colour(e.color, '#94A3B8'));
      ctx.fill();
      return;
    }
    if (type === 'Arc') {
      var r = Math.min(w, h) / 2 - sw;
      if (r <= 0) return;
      var start = num(e.startAngle, -90) * Math.PI / 180;
      var part = e.ratio !== undefined && e.ratio !== null && e.ratio !== '' ? Math.max(0, Math.min(1, num(e.ratio, 1))) : 1;
      var span = num(e.spanAngle, 270) * part * Math.PI / 180;
      var cx = w / 2, cy = h / 2;
      if (truthy(e.pie)) {
        ctx.fillStyle = fill !== '' ? fill : '#1F2937';
        ctx.beginPath(); ctx.arc(cx, cy, r, 0, 2 * Math.PI); ctx.fill();
        ctx.fillStyle = stroke;
        ctx.beginPath(); ctx.moveTo(cx, cy); ctx.arc(cx, cy, r, start, start + span, span < 0); ctx.closePath(); ctx.fill();
        return;
      }
      ctx.beginPath(); ctx.arc(cx, cy, r, start, start + span, span < 0); ctx.stroke();
      return;
    }
    if (type === 'Line' || type === 'Polyline') {
      var pts = shapePoints(e, w, h);
      trace(ctx, pts.length >= 2 ? pts : centreLine(w, h), false);
      ctx.stroke();
      return;
    }
    if (type === 'Polygon') {
      var poly = shapePoints(e, w, h);
      if (poly.length < 3 || truthy(e.regular)) {
        // A regular polygon from the top.
        poly = [];
        var sides = Math.max(3, Math.round(num(e.sides, 6)));
        var rx = w / 2 - sw / 2, ry = h / 2 - sw / 2;
        for (var k = 0; k < sides; ++k) {
          var a = -Math.PI / 2 + 2 * Math.PI * k / sides;
          poly.push({ x: w / 2 + rx * Math.cos(a), y: h / 2 + ry * Math.sin(a) });
        }
      }
      trace(ctx, poly, true);
    } else if (type === 'Ellipse') {
      ctx.beginPath();
      ctx.ellipse(w / 2, h / 2, Math.max(0, (w - sw) / 2), Math.max(0, (h - sw) / 2), 0, 0, 2 * Math.PI);
    } else {
      ctx.beginPath();
      ctx.rect(sw / 2, sw / 2, w - sw, h - sw);
    }
    if (fill !== '') {
      ctx.fillStyle = fill;
      ctx.fill();
    }
    if (sw > 0) ctx.stroke();
  }

  // A QR code's or barcode's modules on their light ground, a barcode's text below.
  function drawCode(node, e) {
    var size = sizeOf(e), w = size.w, h = size.h;
    var qr = e.type === 'QrCode';
    var showText = !qr && notOff(e.showText);
    var ctx = canvasOf(node, w, h);
    ctx.fillStyle = colour(e.background, '#F8FAFC');
    ctx.fillRect(0, 0, w, h);
    if (showText)
      label(node, textOf(e.codeText !== undefined ? e.codeText : e.text, ''), { left: 0, bottom: 0, width: '100%', height: '16px',
        justifyContent: 'center', color: colour(e.color, '#111827'), fontSize: '12px' });
    var modules = textOf(e.modules, '');
    var cols = Math.round(num(e.moduleW, 0)), rows = Math.round(num(e.moduleH, 0));
    if (cols < 1 || rows < 1 || modules.length < cols * rows) return;
    var quiet = qr ? 2 : 0;
    var areaH = showText ? Math.max(0, h - 16) : h;
    var cw = w / (cols + 2 * quiet), ch = areaH / (rows + 2 * quiet), ox = 0, oy = 0;
    if (qr) {
      // Square modules, centred.
      cw = ch = Math.min(cw, ch);
      ox = (w - cw * (cols + 4)) / 2;
      oy = (areaH - ch * (rows + 4)) / 2;
    }
    ctx.fillStyle = colour(e.color, '#111827');
    for (var y = 0; y < rows; ++y) {
      for (var x = 0; x < cols; ++x) {
        if (modules.charAt(y * cols + x) !== '1') continue;
        // Whole-pixel edges: neighbouring modules neither overlap nor leave seams.
        var x0 = Math.round(ox + (x + quiet) * cw), x1 = Math.round(ox + (x + quiet + 1) * cw);
        var y0 = Math.round(oy + (y + quiet) * ch), y1 = Math.round(oy + (y + quiet + 1) * ch);
        ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
      }
    }
  }

  // The gauge's dial: its face, the 270 degree track, the value's arc, the needle and its hub.
  function drawGauge(node, e) {
    var size = sizeOf(e), w = size.w, h = size.h;
    var ctx = canvasOf(node, w, h);
    var side = Math.min(w, h);
    label(node, valueText(e.value, num(e.decimals, 0), e.unit), { left: 0, width: '100%', top: px(h / 2 + side * 0.18),
      justifyContent: 'center', color: '#F5F5F5', fontSize: px(Math.max(10, side / 8)) });
    var r = side / 2 - 4;
    if (r <= 4) return;
    var lo = num(e.min, 0), hi = num(e.max, 100);
    var cx = w / 2, cy = h / 2, share = ratio(num(e.value, lo), lo, hi), lw = Math.max(3, r / 7);
    ctx.fillStyle = colour(e.background, '#1F2937');
    ctx.beginPath(); ctx.arc(cx, cy, r + 3, 0, 2 * Math.PI); ctx.fill();
    var start = 135 * Math.PI / 180, sweep = 270 * Math.PI / 180;
    ctx.lineWidth = lw;
    ctx.lineCap = 'butt';
    ctx.strokeStyle = '#374151';
    ctx.beginPath(); ctx.arc(cx, cy, r - lw / 2, start, start + sweep); ctx.stroke();
    if (share > 0) {
      ctx.strokeStyle = colour(e.color, '#22C55E');
      ctx.beginPath(); ctx.arc(cx, cy, r - lw / 2, start, start + sweep * share); ctx.stroke();
    }
    var a = (225 - 270 * share) * Math.PI / 180;
    ctx.strokeStyle = '#F5F5F5';
    ctx.lineWidth = Math.max(2, r / 25);
    ctx.lineCap = 'round';
    ctx.beginPath(); ctx.moveTo(cx, cy); ctx.lineTo(cx + (r - lw * 1.5) * Math.cos(a), cy - (r - lw * 1.5) * Math.sin(a)); ctx.stroke();
    ctx.fillStyle = '#F5F5F5';
    ctx.beginPath(); ctx.arc(cx, cy, Math.max(3, r / 14), 0, 2 * Math.PI); ctx.fill();
  }

  // A bar's track and fill; a value stick's five ticks on its right; a progress bar's percentage.
  function drawBar(node, e, shows) {
    var size = sizeOf(e), w = size.w, h = size.h;
    var scale = e.type === 'ValueStick' && truthy(e.showScale);
    var stick = scale ? Math.max(0, w - 10) : w;
    var track = piece(node, { left: 0, top: 0, width: px(stick), height: px(h), background: shows.track, borderRadius: '3px' });
    piece(track, { left: 0, top: px(shows.upright ? h * (1 - shows.level) : 0), width: px(shows.upright ? stick : stick * shows.level),
      height: px(shows.upright ? h * shows.level : h), background: shows.fill, borderRadius: '3px' });
    for (var i = 0; scale && i < 5; ++i)
      piece(node, { left: px(stick + 1), width: px(Math.max(1, w - stick - 2)), height: '1px',
        top: px(Math.min(h - 1, Math.round((h - 1) * (1 - 0.25 * i)))), background: '#A3A3A3' });
    label(track, shows.text, { left: 0, top: 0, width: '100%', height: '100%', justifyContent: 'center', color: 'white',
        fontSize: px(Math.max(10, Math.min(16, h - 4))) });
  }

  // A slider's thin track and fill and its white knob.
  function drawSlider(node, e, shows) {
    var size = sizeOf(e), w = size.w, h = size.h, knob = Math.min(h, 24);
    piece(node, { left: 0, top: px((h - 6) / 2), width: px(w), height: '6px', borderRadius: '3px', background: shows.track });
    piece(node, { left: 0, top: px((h - 6) / 2), width: px(w * shows.level), height: '6px', borderRadius: '3px', background: shows.fill });
    piece(node, { left: px(shows.level * (w - knob)), top: px((h - knob) / 2), width: px(knob), height: px(knob),
      borderRadius: '50%', background: 'white' });
  }

  // A switch's rounded track and the knob at its on or off end.
  function drawSwitch(node, e, shows) {
    var size = sizeOf(e), w = size.w, h = size.h, knob = Math.max(0, h - 6);
    piece(node, { left: 0, top: 0, width: px(w), height: px(h), borderRadius: px(h / 2), background: shows.fill });
    piece(node, { left: px(truthy(e.active) ? w - knob - 3 : 3), top: '3px', width: px(knob), height: px(knob),
      borderRadius: '50%', background: 'white' });
  }

  // A stepper's face with its − and + keys at the ends and its value between them.
  function drawStepper(node, e, shows) {
    var size = sizeOf(e), w = size.w, h = size.h, key = Math.min(h, w / 3);
    piece(node, { left: 0, top: 0, width: px(w), height: px(h), borderRadius: '4px', background: colour(e.background, '#1F2937'),
      border: '1px solid #475569' });
    ['\u2212', '+'].forEach(function (sign, i) {
      var k = piece(node, { left: px(i === 0 ? 0 : w - key), top: 0, width: px(key), height: px(h), borderRadius: '4px',
        background: '#334155' });
      label(k, sign, { left: 0, top: 0, width: '100%', height: '100%', justifyContent: 'center', color: 'white',
        fontSize: px(Math.max(12, h / 2)) }, true);
    });
    label(node, shows.text, { left: 0, top: 0, width: '100%', height: '100%', justifyContent: 'center',
      color: colour(e.color, '#F5F5F5'), fontSize: px(num(e.fontSize, 16)) });
  }

  // A check box's square with its tick, or a radio button's ring with its dot, and the text beside it.
  function drawChoice(node, e, shows) {
    var h = sizeOf(e).h, side = Math.min(h, 22), on = truthy(e.active), check = e.type === 'CheckBox';
    var mark = piece(node, { left: 0, top: px((h - side) / 2), width: px(side), height: px(side),
      borderRadius: check ? '4px' : '50%', background: check && on ? colour(e.colorOn, '#3B82F6') : 'transparent',
      border: check ? '1px solid #94A3B8' : '2px solid ' + (on ? colour(e.colorOn, '#3B82F6') : '#94A3B8') });
    if (on && check)
      label(mark, '\u2713', { left: 0, top: 0, width: '100%', height: '100%', justifyContent: 'center', color: 'white',
        fontSize: px(side - 6) }, true);
    if (on && !check)
      piece(node, { left: px(side / 4), top: px((h - side) / 2 + side / 4), width: px(side / 2), height: px(side / 2),
        borderRadius: '50%', background: colour(e.colorOn, '#3B82F6') });
    label(node, shows.text, { left: px(side + 6), top: 0, height: '100%', whiteSpace: 'nowrap',
      color: colour(e.color, '#E5E7EB'), fontSize: px(num(e.fontSize, 14)) });
  }

  // A group box's frame below the title, the title cutting the frame's line.
  function drawGroupBox(node, e, shows) {
    var size = sizeOf(e), line = e.strokeWidth !== undefined ? Number(e.strokeWidth) : 1;
    var behind = e.background ? String(e.background) : getComputedStyle(screenBox).backgroundColor;
    piece(node, { left: 0, top: '8px', width: px(size.w), height: px(Math.max(0, size.h - 8)), borderRadius: '4px',
      background: e.background ? String(e.background) : 'transparent',
      border: Math.max(0, line) + 'px solid ' + (e.stroke ? String(e.stroke) : '#64748B') });
    if (shows.text !== '')
      label(node, shows.text, { left: '10px', top: 0, height: '16px', padding: '0 4px', whiteSpace: 'nowrap', background: behind,
        color: e.color ? String(e.color) : '#CBD5E1', fontSize: px(Number(e.fontSize) || 12) });
  }

  // A roller's three rows, the selected one on its band in the middle.
  function drawRoller(node, e, shows) {
    var size = sizeOf(e), w = size.w, row = size.h / 3;
    piece(node, { left: 0, top: 0, width: px(w), height: px(size.h), borderRadius: '4px', background: colour(e.background, '#1F2937') });
    piece(node, { left: 0, top: px(row), width: px(w), height: px(row), background: '#1D4ED8' });
    shows.parts.forEach(function (text, i) {
      label(node, text, { left: 0, top: px(i * row), width: px(w), height: px(row), justifyContent: 'center', whiteSpace: 'nowrap',
        color: i === 1 ? 'white' : '#94A3B8', fontWeight: i === 1 ? 'bold' : '', fontSize: px(num(e.fontSize, 16)) });
    });
  }

  // A list's rows from the top, the selected one on blue, in a framed box.
  function drawList(node, e) {
    var size = sizeOf(e), font = num(e.fontSize, 14);
    piece(node, { left: 0, top: 0, width: px(size.w), height: px(size.h), background: colour(e.background, '#1F2937'),
      border: '1px solid #475569' });
    list(e.optionRows).forEach(function (entry, i) {
      var row = entry || {};
      var line = piece(node, { left: '1px', top: px(1 + i * (font + 14)), width: px(size.w - 2), height: px(font + 14),
        background: truthy(row.selected) ? '#1D4ED8' : 'transparent' });
      label(line, textOf(row.label, ''), { left: '8px', top: 0, height: '100%', whiteSpace: 'nowrap', color: colour(e.color, '#E5E7EB'),
        fontSize: px(font) });
    });
  }

  // A menu bar's entries side by side (or one below the other), the current screen's marked.
  var currentScreen = '';
  function drawMenuBar(node, e) {
    var size = sizeOf(e), upright = e.orientation === 'vertical';
    var bar = piece(node, { left: 0, top: 0, width: px(size.w), height: px(size.h), background: colour(e.background, '#3E4A57'),
      alignItems: 'stretch', flexDirection: upright ? 'column' : 'row', gap: '2px' });
    String(e.items || '').split(',').forEach(function (part) {
      var p = part.trim();
      if (p === '') return;
      var eq = p.indexOf('=');
      var text = eq >= 0 ? p.substring(0, eq).trim() : p, screen = eq >= 0 ? p.substring(eq + 1).trim() : p;
      var active = screen.toLowerCase() === currentScreen.toLowerCase();
      flowText(bar, text, { display: 'flex', alignItems: 'center', justifyContent: 'center', boxSizing: 'border-box', whiteSpace: 'nowrap',
        minWidth: upright ? '' : '64px', padding: upright ? '6px 0' : '0 12px', minHeight: upright ? '28px' : '',
        borderRadius: num(e.cornerRadius, 4) + 'px', background: active ? colour(e.activeBackground, '#3D7EA6') : 'transparent',
        border: num(e.strokeWidth, 0) + 'px solid ' + colour(e.stroke, '#39424E'),
        color: active ? colour(e.activeColor, '#F5F7FA') : colour(e.color, '#F5F7FA'), fontSize: px(num(e.fontSize, 14)) });
    });
  }

  // The alarm banner's text on red while alarms are active.
  function drawBanner(node, e, shows) {
    var size = sizeOf(e), alarms = truthy(e.hasAlarms);
    piece(node, { left: 0, top: 0, width: px(size.w), height: px(size.h), borderRadius: '4px', background: shows.fill });
    label(node, shows.text, { left: '8px', top: 0, width: px(Math.max(0, size.w - 16)), height: px(size.h), whiteSpace: 'nowrap',
      overflow: 'hidden', textOverflow: 'ellipsis', display: 'block', lineHeight: px(size.h),
      color: alarms ? '#FEE2E2' : colour(e.color, '#E5E7EB'), fontWeight: alarms ? 'bold' : '', fontSize: px(num(e.fontSize, 14)) });
  }

  // A combo box's framed field with the chosen option and the dropdown's arrow at its right.
  function drawCombo(node, e, shows) {
    var size = sizeOf(e);
    piece(node, { left: 0, top: 0, width: px(size.w), height: px(size.h), borderRadius: '4px',
      background: e.background ? String(e.background) : '#0F172A', border: '1px solid #475569' });
    label(node, shows.text, { left: '6px', top: 0, width: px(Math.max(0, size.w - 26)), height: px(size.h), display: 'block',
      lineHeight: px(size.h), whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis', color: '#F9FAFB',
      fontSize: px(Number(e.fontSize) || 16) });
    var ctx = canvasOf(node, size.w, size.h);
    var x = size.w - 16, y = (size.h - 6) / 2;
    ctx.fillStyle = '#9CA3AF';
    ctx.beginPath(); ctx.moveTo(x, y); ctx.lineTo(x + 10, y); ctx.lineTo(x + 5, y + 6); ctx.closePath(); ctx.fill();
  }

  // A jar's rounded tank, its level from the bottom and its value in outlined bold.
  function drawJar(node, e, shows) {
    var size = sizeOf(e), w = size.w, h = size.h, r = Math.min(w, h) / 8;
    var tank = piece(node, { left: 0, top: 0, width: px(w), height: px(h), borderRadius: px(r), background: shows.track,
      border: '2px solid ' + colour(e.stroke, '#94A3B8'), overflow: 'hidden' });
    piece(tank, { left: 0, top: px(h - 4 - (h - 4) * shows.level), width: px(w - 4), height: px((h - 4) * shows.level),
      borderRadius: px(Math.max(0, r - 2)), background: shows.fill });
    label(node, shows.text, { left: 0, top: 0, width: '100%', height: '100%', justifyContent: 'center', fontWeight: 'bold',
      color: colour(e.color, '#F5F5F5'), fontSize: px(num(e.fontSize, 14)),
      textShadow: '-1px 0 #0B0B0B, 1px 0 #0B0B0B, 0 -1px #0B0B0B, 0 1px #0B0B0B' });
  }

  // The window's table of rows: a header row, rows of alternate shade (the selected one on blue), and the
  // text for no rows, in columns of the given shares of the width.
  function drawRows(parent, box, t) {
    var rowH = t.fontSize + 12, columns = Math.max(1, t.columns || t.headers.length);
    var table = piece(parent, { left: px(box.x), top: px(box.y), width: px(box.w), height: px(box.h), background: '#111827',
      overflow: 'hidden' });
    var columnWidth = function (c) {
      var f = Number((t.fractions || [])[c]);
      return (isNaN(f) || f <= 0 ? 1 / columns : f) * box.w;
    };
    var columnX = function (c) { var x = 0; for (var i = 0; i < c; ++i) x += columnWidth(i); return x; };
    var cells = function (line, texts, colourAt, bold) {
      texts.forEach(function (text, c) {
        label(line, String(text), { left: px(columnX(c) + 6), top: 0, width: px(Math.max(0, columnWidth(c) - 8)), height: px(rowH),
          display: 'block', lineHeight: px(rowH), whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis',
          color: colourAt(c), fontWeight: bold ? 'bold' : '', fontSize: px(t.fontSize) });
      });
    };
    var top = 0;
    if (t.headers.length) {
      cells(piece(table, { left: 0, top: 0, width: px(box.w), height: px(rowH), background: t.headerColor || '#334155' }),
        t.headers, function () { return 'white'; }, true);
      top = rowH;
    }
    t.rows.forEach(function (row, r) {
      var line = piece(table, { left: 0, top: px(top + r * rowH), width: px(box.w), height: px(rowH),
        background: r === t.selectedRow ? '#1D4ED8' : (r % 2 ? '#1F2937' : 'transparent') });
      cells(line, list(row), function (c) { return t.cellColour ? t.cellColour(r, c) : '#E5E7EB'; }, false);
    });
    if (!t.rows.length)
      label(table, t.empty, { left: 0, top: px(top), width: px(box.w), height: px(Math.max(0, box.h - top)), justifyContent: 'center',
        color: '#94A3B8', fontSize: px(t.fontSize) });
  }
  function severityColour(severity) {
    var s = String(severity || '').toLowerCase();
    return s === 'alarm' ? '#F87171' : (s === 'warning' ? '#FBBF24' : '#93C5FD');
  }
  // As the window's: an alarm still raised that the operator acknowledged has its time and message muted, one that
  // waits for its acknowledgement keeps them bright.
  function alarmTextColour(row) {
    return truthy(row.ackable) && String(row.state) === 'acked' ? '#94A3B8' : '#E5E7EB';
  }
  function drawTableKind(node, e, shows) {
    var size = sizeOf(e), t = shows.table, font = num(e.fontSize, 12);
    var whole = { x: 0, y: 0, w: size.w, h: size.h };
    if (e.type === 'AlarmTable') {
      var alarms = list(e.alarmRows);
      drawRows(node, whole, { headers: t.headers, rows: t.rows, empty: t.empty, fontSize: font, fractions: [0.28, 0.2, 0.52],
        cellColour: function (r, c) {
          var row = r < alarms.length && alarms[r] !== null && typeof alarms[r] === 'object' ? alarms[r] : {};
          return c === 1 && r < alarms.length ? severityColour(row.severity) : alarmTextColour(row);
        } });
    } else if (e.type === 'AuditLog') {
      label(node, t.title, { left: 0, top: 0, width: px(size.w), height: '22px', display: 'block', lineHeight: '22px',
        whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis', fontWeight: 'bold', color: colour(e.color, '#E5E7EB'),
        fontSize: px(font + 2) });
      drawRows(node, { x: 0, y: 22, w: size.w, h: Math.max(0, size.h - 22) },
        { headers: [], rows: t.rows, empty: t.empty, fontSize: font, columns: 4, fractions: [0.28, 0.18, 0.24, 0.30] });
    } else {
      var columns = t.headers.length;
      t.rows.forEach(function (row) { columns = Math.max(columns, list(row).length); });
      drawRows(node, whole, { headers: t.headers, rows: t.rows, empty: '', fontSize: font, columns: columns,
        selectedRow: num(e.selectedRow, -1) });
    }
  }

  // The login, recipe and report panels: a framed box with the user and a hint, or rows of recipes with
  // Load and Save below, or a titled list of reports.
  function drawPanel(node, e, shows) {
    var size = sizeOf(e), w = size.w, h = size.h, font = num(e.fontSize, 14), ink = colour(e.color, '#E5E7EB');
    piece(node, { left: 0, top: 0, width: px(w), height: px(h), background: colour(e.background, '#1F2937'), border: '1px solid #6B7280' });
    if (e.type === 'LoginPanel') {
      var column = piece(node, { left: 0, top: 0, width: px(w), height: px(h), flexDirection: 'column', justifyContent: 'center', gap: '4px' });
      flowText(column, shows.parts[0], { color: ink, fontSize: px(font), fontWeight: 'bold', whiteSpace: 'nowrap' });
      flowText(column, shows.parts[1], { color: '#94A3B8', fontSize: px(Math.max(10, font - 3)), whiteSpace: 'nowrap' });
      return;
    }
    var recipes = e.type === 'RecipePanel';
    var rows = rowsOf(recipes ? e.recipes : e.reports);
    var top = recipes ? 0 : 26, rowH = font + 14, listH = h - top - 1 - (recipes ? 38 : 1);
    if (!recipes)
      label(node, shows.parts[0], { left: '8px', top: 0, width: px(Math.max(0, w - 16)), height: '26px', display: 'block', lineHeight: '26px',
        whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis', color: ink, fontWeight: 'bold', fontSize: px(font) });
    var chosen = textOf(e.recipeId, '') || textOf(e.currentRecipeId, '') || (rows.length ? String(rows[0].id) : '');
    var area = piece(node, { left: '1px', top: px(top + 1), width: px(w - 2), height: px(Math.max(0, listH)), overflow: 'hidden' });
    rows.forEach(function (row, i) {
      var line = piece(area, { left: 0, top: px(i * rowH), width: '100%', height: px(rowH),
        background: recipes && textOf(row.id, '') === chosen ? '#1D4ED8' : 'transparent' });
      label(line, textOf(row.name, '') !== '' ? String(row.name) : textOf(row.id, ''), { left: '8px', top: 0, height: '100%',
        whiteSpace: 'nowrap', color: ink, fontSize: px(font) });
    });
    if (!recipes) return;
    if (!rows.length)
      label(area, 'No recipes', { left: 0, top: 0, width: '100%', height: '100%', justifyContent: 'center', color: '#94A3B8', fontSize: px(font) });
    var keys = piece(node, { left: 0, bottom: '4px', width: px(w), height: '30px', justifyContent: 'center', gap: '8px' });
    ['Load', 'Save'].forEach(function (name) {
      flowText(keys, name, { width: '72px', height: '30px', borderRadius: '6px', background: '#334155', opacity: chosen !== '' ? '1' : '0.5',
        display: 'flex', alignItems: 'center', justifyContent: 'center', color: 'white', fontSize: '14px', flex: 'none' });
    });
  }

  // A month: its title, the weekdays, and the days in six weeks, the selected one on a blue disc.
  function drawCalendar(node, e, shows) {
    var size = sizeOf(e), w = size.w, h = size.h, t = shows.table, cw = w / 7, ch = (h - 48) / 6;
    piece(node, { left: 0, top: 0, width: px(w), height: px(h), borderRadius: '6px', background: e.background ? String(e.background) : '#111827' });
    label(node, t.title, { left: 0, top: '2px', width: px(w), height: '22px', justifyContent: 'center', color: 'white', fontWeight: 'bold',
      fontSize: '14px', whiteSpace: 'nowrap' });
    t.headers.forEach(function (day, i) {
      label(node, day, { left: px(i * cw), top: '24px', width: px(cw), height: '22px', justifyContent: 'center', color: '#9CA3AF',
        fontSize: '12px' });
    });
    t.rows.forEach(function (week, r) {
      week.forEach(function (day, c) {
        if (day === '') return;
        if (day === t.selected) {
          var disc = Math.max(0, Math.min(cw, ch) - 4);
          piece(node, { left: px(c * cw + (cw - disc) / 2), top: px(48 + r * ch + (ch - disc) / 2), width: px(disc), height: px(disc),
            borderRadius: '50%', background: '#2563EB' });
        }
        var cell = label(node, day, { left: px(c * cw), top: px(48 + r * ch), width: px(cw), height: px(ch), justifyContent: 'center',
          color: 'white', fontSize: '13px' });
        if (day === t.selected) cell.classList.add('selected');
      });
    });
  }

  // A marquee's text crossing its box at its speed, entering again once it has left.
  function drawMarquee(node, e, shows) {
    var size = sizeOf(e), d = String(e.direction || 'left').toLowerCase(), upright = d === 'up' || d === 'down';
    var text = label(node, shows.text, { whiteSpace: 'nowrap', color: colour(e.color, '#F5F5F5'), fontSize: px(num(e.fontSize, 16)),
      fontWeight: truthy(e.bold) ? 'bold' : '' });
    if (!text) return;
    var tw = text.offsetWidth, th = text.offsetHeight;
    text.style.left = px(upright ? (size.w - tw) / 2 : 0);
    text.style.top = px(upright ? 0 : (size.h - th) / 2);
    var along = upright ? size.h : size.w, own = upright ? th : tw;
    var from = d === 'right' || d === 'down' ? -own : along, to = d === 'right' || d === 'down' ? along : -own;
    var axis = upright ? 'translateY' : 'translateX';
    text.animate([{ transform: axis + '(' + from + 'px)' }, { transform: axis + '(' + to + 'px)' }],
      { duration: (along + own) / Math.max(1, num(e.speed, 40)) * 1000, iterations: Infinity });
  }

  // The kinds drawn in pieces: their node's own background stays clear, the state colour and level are
  // kept in its data.
  var pieceKinds = {
    Rectangle: drawShape, Ellipse: drawShape, Line: drawShape, Arc: drawShape, Arrow: drawShape, Triangle: drawShape,
    Polyline: drawShape, Polygon: drawShape, Pipe: drawShape, Hotspot: drawShape, QrCode: drawCode, Barcode: drawCode,
    Gauge: drawGauge, Bar: drawBar, ProgressBar: drawBar, ValueStick: drawBar, Slider: drawSlider, Switch: drawSwitch,
    Stepper: drawStepper, CheckBox: drawChoice, RadioButton: drawChoice, GroupBox: drawGroupBox, Roller: drawRoller,
    ListView: drawList, MenuBar: drawMenuBar, AlarmBanner: drawBanner, ComboBox: drawCombo, Jar: drawJar,
    Table: drawTableKind, AlarmTable: drawTableKind, AuditLog: drawTableKind, LoginPanel: drawPanel, RecipePanel: drawPanel,
    ReportPanel: drawPanel, Calendar: drawCalendar, MovingText: drawMarquee
  };

  // The address of a picture the payload names by its file, from its place in the pack; '' for one
  // outside the pack.
  function packPicture(e, file) {
    var res = e.res || {};
    var keys = ['stateImage', 'imageOn', 'imageOff', 'image', 'src'];
    for (var i = 0; i < keys.length; ++i) {
      if (e[keys[i]] === file && typeof res[keys[i]] === 'string' && res[keys[i]] !== '')
        return '/res/' + res[keys[i]].split('/').map(encodeURIComponent).join('/');
    }
    return '';
  }

  // A drawing (a scene's, a symbol's) is not put into the page: the gateway gives it as pixels, drawn as
  // the window draws it. Its address changes with the drawing, its drivers and its size.
  function drawingPicture(e) {
    var svg = textOf(e.svgText, '');
    if (svg === '' || drawingsKey === '') return '';
    var sum = 0, key = svg + JSON.stringify(e.drivers || []) + '|' + e.w + '|' + e.h + '|' + e.keepAspect;
    for (var i = 0; i < key.length; ++i) sum = (sum * 31 + key.charCodeAt(i)) | 0;
    return '/scene/' + encodeURIComponent(drawingsKey) + '/' + encodeURIComponent(String(e.id)) + '.png?v=' + (sum >>> 0).toString(16);
  }
  function isScene(type) { return type === 'Scene' || type.indexOf('Scene_') === 0; }
  // Scenes that move by themselves, or ease to a driver's new value, are fetched again while they move.
  function moving(e) { return truthy(e.sceneTimed) || list(e.drivers).length > 0; }

  var textPlaces = {
    Image: { justify: 'center', size: 14, colour: '#F5F5F5' }, Gif: { justify: 'center', size: 14, colour: '#F5F5F5' },
    TextArea: { align: 'flex-start', padding: '6px', size: 14, colour: '#E5E7EB', keepsLines: true, takesAlign: true },
    Led: { justify: 'flex-end', padding: '0 6px 0 0', colour: '#22C55E', family: 'Consolas, Monaco, monospace' },
    Label: { padding: '0 4px', size: 16, colour: '#F5F5F5', takesBold: true, takesAlign: true },
    EnumText: { padding: '0 4px', size: 16, colour: '#F5F5F5', takesBold: true, takesAlign: true }
  };
  var buttonKinds = { Button: 1, NavButton: 1, BackButton: 1, ImageButton: 1, ToggleButton: 1 };
  var symbolKinds = { Image: 1, Gif: 1 };

  // What an element shows, as the runtime window's widget of its kind draws it: its text and its
  // state colour ('' for none). Kinds the window draws in detail (tables, charts, calendars) keep
  // their plain value.
  function look(e) {
    var type = String(e.type || '');
    var stateHit = truthy(e.stateHit);
    var stateColour = stateHit && textOf(e.stateColor, '') !== '' ? String(e.stateColor) : '';
    if (buttonKinds[type]) {
      var toggle = type === 'ToggleButton';
      var on = truthy(e.active);
      var image = stateHit && textOf(e.stateImage, '') !== '' ? String(e.stateImage)
        : (on ? (textOf(e.imageOn, '') || textOf(e.imageOff, '')) : (textOf(e.imageOff, '') || textOf(e.imageOn, '')));
      var caption;
      if (stateHit && e.stateText !== undefined && e.stateText !== null) caption = String(e.stateText);
      else if (toggle) {
        var key = on ? e.textOn : e.textOff;
        caption = key !== undefined && key !== null ? String(key) : (image !== '' ? '' : (on ? 'On' : 'Off'));
      } else caption = e.text !== undefined && e.text !== null ? String(e.text) : (image !== '' ? '' : type);
      var fill = stateColour || (image !== '' ? '' : toggle ? (on ? colour(e.colorOn, '#22C55E') : colour(e.colorOff, '#525252'))
        : colour(e.background, '#3B82F6'));
      // A button with a picture has no face of its own, as in the window.
      return { text: caption, fill: fill, picture: image === '' ? '' : packPicture(e, image), bare: image !== '' && !stateColour };
    }
    switch (type) {
    case 'Lamp': {
      var lampOn = truthy(e.active);
      var lampImage = stateHit && textOf(e.stateImage, '') !== '' ? String(e.stateImage) : textOf(lampOn ? e.imageOn : e.imageOff, '');
      // A lamp with a picture shows the picture instead of its disc.
      if (lampImage !== '') return { text: '', fill: '', picture: packPicture(e, lampImage), bare: true };
      return { text: '', fill: stateColour || (lampOn ? colour(e.colorOn, '#22C55E') : colour(e.colorOff, '#525252')) };
    }
    case 'Switch':
      return { text: '', fill: truthy(e.active) ? colour(e.colorOn, '#22C55E') : colour(e.colorOff, '#404040') };
    case 'CheckBox':
      return { text: textOf(e.text, ''), fill: truthy(e.active) ? colour(e.colorOn, '#3B82F6') : '' };
    case 'RadioButton':
      return { text: textOf(e.text, ''), fill: truthy(e.active) ? colour(e.colorOn, '#3B82F6') : '' };
    case 'Label': case 'EnumText':
      return { text: e.text !== undefined ? String(e.text) : (e.value !== undefined ? String(e.value) : ''), fill: colour(e.background, '') };
    case 'Led': case 'Gauge':
      return { text: valueText(e.value, num(e.decimals, 0), e.unit), fill: '' };
    case 'Jar': {
      var level = num(e.value, NaN);
      var jarRatio = ratio(e.value, num(e.min, 0), num(e.max, 100));
      var jarFill = colour(e.colorNormal, '#3B82F6');
      if (!isNaN(level) && e.lowLimit !== undefined && level < num(e.lowLimit, -Infinity)) jarFill = colour(e.colorLow, '#EF4444');
      else if (!isNaN(level) && e.highLimit !== undefined && level > num(e.highLimit, Infinity)) jarFill = colour(e.colorHigh, '#F59E0B');
      return { text: valueText(e.value, num(e.decimals, 0), e.unit), fill: jarFill, level: jarRatio, upright: true,
               track: colour(e.background, '#1F2937') };
    }
    case 'Stepper':
      return { text: valueText(e.value, num(e.decimals, 1), e.unit), fill: '' };
    case 'Numeric': case 'Input':
      if (truthy(e.password))
        return { text: e.value === undefined || e.value === null ? '' : '\u2022'.repeat(Math.min(12, String(e.value).length)), fill: '' };
      return { text: valueText(e.value, num(e.decimals, 1), e.unit), fill: '' };
    case 'StringInput': {
      var typed = e.value !== undefined && e.value !== null ? String(e.value) : '';
      if (truthy(e.password)) typed = typed.length === 0 ? '' : '\u2022'.repeat(typed.length <= 8 ? 8 : 16);
      return { text: typed, fill: '' };
    }
    case 'Bar': case 'ProgressBar': case 'ValueStick': {
      var percent = type === 'ProgressBar' && e.showPercent !== false && String(e.showPercent).toLowerCase() !== 'false';
      var barRatio = ratio(e.value, num(e.min, 0), num(e.max, 100));
      return { text: percent ? num(e.percent, Math.round(barRatio * 100)) + '%' : '', fill: colour(e.color, '#22C55E'),
               level: barRatio, upright: sizeOf(e).h >= sizeOf(e).w, track: colour(e.background, '#1F2937') };
    }
    case 'Slider': {
      var lo = e.min !== undefined ? Number(e.min) : 0, hi = e.max !== undefined ? Number(e.max) : 100;
      var at = isNaN(Number(e.value)) ? lo : Number(e.value);
      return { text: '', fill: e.color ? String(e.color) : '#22C55E', level: hi > lo ? Math.max(0, Math.min(1, (at - lo) / (hi - lo))) : 0,
               upright: false, track: e.background ? String(e.background) : '#334155' };
    }
    case 'ComboBox': {
      var options = optionTexts(e);
      var at = e.selectedIndex !== undefined ? Number(e.selectedIndex) : -1;
      return { text: at >= 0 && at < options.length ? options[at] : (e.value !== undefined ? String(e.value) : ''), fill: '' };
    }
    case 'GroupBox':
      return { text: e.title !== undefined ? String(e.title) : (e.text !== undefined ? String(e.text) : ''), fill: '' };
    case 'TextArea':
      return { text: textOf(e.text, ''), fill: '' };
    case 'MovingText':
      return { text: textOf(e.text, 'Scrolling text'), fill: '' };
    case 'QrCode': case 'Rectangle': case 'Ellipse': case 'Line': case 'Arc': case 'Arrow': case 'Triangle':
    case 'Polyline': case 'Polygon': case 'Pipe': case 'Hotspot':
      return { text: '', fill: '' };
    case 'Barcode': {
      var shows = e.showText !== false && e.showText !== 'false' && e.showText !== 0 && e.showText !== '0';
      return { text: shows ? textOf(e.codeText !== undefined ? e.codeText : e.text, '') : '', fill: '' };
    }
    case 'Roller': {
      var rows = rowsOf(e.optionRows);
      var selected = num(e.selectedIndex, 0);
      var label = function (i) { return i >= 0 && i < rows.length ? textOf(rows[i].label, '') : ''; };
      return { text: '', parts: [label(selected - 1), label(selected), label(selected + 1)], fill: '' };
    }
    case 'AlarmBanner': {
      var alarms = truthy(e.hasAlarms);
      return { text: textOf(e.alarmText, 'No active alarms'), fill: alarms ? '#7F1D1D' : colour(e.background, '#1F2937') };
    }
    case 'RecipePanel': {
      var recipes = rowsOf(e.recipes);
      var names = recipes.map(function (r) { return textOf(r.name, '') !== '' ? String(r.name) : textOf(r.id, ''); });
      return { text: '', fill: '', parts: (recipes.length ? names : ['No recipes']).concat(['Load', 'Save']) };
    }
    case 'ReportPanel': {
      var reports = rowsOf(e.reports);
      return { text: '', fill: '', parts: [textOf(e.title, '') !== '' ? String(e.title) : 'Reports'].concat(reports.map(function (r) {
        return textOf(r.name, '') !== '' ? String(r.name) : textOf(r.id, '');
      })) };
    }
    case 'Table': {
      var heads = textOf(e.headers, '').trim() !== '' ? String(e.headers).split(',').map(function (h) { return h.trim(); }) : [];
      var cells = Array.isArray(e.rowList) ? e.rowList : null;
      if (!cells) {
        var raw = textOf(e.rows, '');
        cells = raw.trim() === '' ? [] : raw.split(';').map(function (line) { return line.split(','); });
      }
      return { text: '', fill: '', table: { title: null, headers: heads, rows: cells, empty: '' } };
    }
    case 'AlarmTable':
      return { text: '', fill: '', table: { title: null,
        headers: [textOf(e.colTime, 'Time'), textOf(e.colLevel, 'Level'), textOf(e.colMessage, 'Message')],
        rows: rowsOf(e.alarmRows).map(function (r) {
          return [textOf(r.raiseText, ''), textOf(r.severity, ''), textOf(r.message, '')];
        }), empty: textOf(e.emptyText, 'No alarms') } };
    case 'AuditLog':
      return { text: '', fill: '', table: { title: textOf(e.action, '') !== '' ? 'Log: ' + e.action : 'Operation log', headers: [],
        rows: rowsOf(e.auditRows).map(function (r) {
          return [textOf(r.timeText, ''), textOf(r.action, ''), textOf(r.target, ''), textOf(r.detail, '')];
        }), empty: textOf(e.emptyText, 'No operations') } };
    case 'Calendar': {
      var today = new Date();
      var year = e.year !== undefined ? Number(e.year) : today.getFullYear();
      var month = e.month !== undefined ? Number(e.month) : today.getMonth() + 1;
      var days = e.daysInMonth !== undefined ? Number(e.daysInMonth) : 30;
      var first = e.firstWeekday !== undefined ? Number(e.firstWeekday) : 1;
      var weeks = [];
      for (var w = 0; w < 6; ++w) {
        var week = [];
        for (var d = 0; d < 7; ++d) {
          var day = w * 7 + d - (first - 1) + 1;
          week.push(day >= 1 && day <= days ? String(day) : '');
        }
        weeks.push(week);
      }
      var selected = e.selectedDay !== undefined ? Number(e.selectedDay) : today.getDate();
      return { text: '', fill: '', table: { title: e.title ? String(e.title) : year + '-' + (month < 10 ? '0' : '') + month,
        headers: ['Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa', 'Su'], rows: weeks, empty: '', selected: String(selected) } };
    }
    case 'Clock':
      return { text: clockText(e, new Date()), fill: '' };
    case 'LoginPanel':
      return { text: '', fill: '', parts: truthy(e.loggedIn) ? ['User: ' + textOf(e.userName, ''), 'Tap to logout / switch']
        : ['Not logged in', 'Tap to login'] };
    default:
      if (isScene(type))
        return { text: '', fill: '', picture: drawingPicture(e), bare: true, stretch: true };
      if (symbolKinds[type] || /Symbol$/.test(type)) {
        // As the window's symbol: the state's picture, else the drawing, else the picture file.
        var symbolPicture = stateHit && textOf(e.stateImage, '') !== '' ? packPicture(e, String(e.stateImage))
          : textOf(e.svgText, '') !== '' ? drawingPicture(e) : textOf(e.src, '') !== '' ? packPicture(e, String(e.src)) : '';
        return { text: stateHit && e.stateText !== undefined && e.stateText !== null ? String(e.stateText) : '', fill: stateColour,
                 picture: symbolPicture, stretch: e.keepAspect === false || e.keepAspect === 'false',
                 dim: e.active === false || e.active === 'false' };
      }
      return { text: shownValue(e), fill: '' };
    }
  }

  // A trend sent as a step from the form shown: each pen's samples (and times) are those shown, less the first ones
  // the step drops, followed by those it brings.
  function followStep(e, before) {
    var step = e.sampleStep;
    delete e.sampleStep;
    if (step === null || typeof step !== 'object') return;
    var heldSamples = (before && before.samples) || {}, heldTimes = (before && before.sampleTimes) || {};
    var added = step.samples || {}, addedTimes = step.sampleTimes, drops = step.drop || {};
    e.samples = {};
    if (addedTimes) e.sampleTimes = {};
    // What moved, for the drawing to follow: of a form the page holds only.
    if (before) e.stepped = {};
    Object.keys(added).forEach(function (pen) {
      var drop = Number(drops[pen]) || 0;
      var kept = list(heldSamples[pen]);
      if (e.stepped) e.stepped[pen] = { drop: Math.min(drop, kept.length), add: list(added[pen]).length };
      e.samples[pen] = kept.slice(drop).concat(list(added[pen]));
      if (addedTimes && addedTimes[pen] !== undefined)
        e.sampleTimes[pen] = list(heldTimes[pen]).slice(drop).concat(list(addedTimes[pen]));
    });
  }

  function render(elements, delta) {
    if (!delta) shown = Object.create(null);
    elements.forEach(function (e) {
      if (e === null || typeof e !== 'object') return;
      var key = keyOf(e);
      if (e.sampleStep !== undefined) followStep(e, shown[key]);
      shown[key] = e;
      var node = nodes[key];
      try {
        draw(e, key, node);
      } catch (err) {
        // One element the page cannot draw is left empty; the others are drawn.
        node = nodes[key];
        if (node) node.textContent = '';
        if (window.console) console.warn('element ' + e.id + ' not drawn: ' + err);
      }
    });
    if (delta) return;
    Object.keys(nodes).forEach(function (key) {
      if (shown[key]) return;
      nodes[key].remove();
      delete nodes[key];
    });
    Object.keys(held).forEach(function (key) { if (!shown[key]) release(key); });
    showDim(elements.some(function (e) { return e && e.layer === 'popup'; }));
  }

  function draw(e, key, node) {
    var isInput = e.type === 'Numeric' || e.type === 'Input' || e.type === 'StringInput';
    var isButton = /Button$/.test(e.type || '');
    // A node is made for its kind: an element that changed its kind gets a new one.
    if (node && node.kind !== e.type) {
      node.remove();
      node = null;
    }
    if (!node) {
      node = document.createElement('div');
      node.kind = e.type;
      // The screen's elements by their id, a popup's apart from them.
      node.id = (e.layer === 'popup' ? 'el-popup-' : 'el-') + e.id;
      nodes[key] = node;
      if (isInput) {
        var input = document.createElement('input');
        // Only what the operator types holds the field's text: a field that only has the focus keeps showing
        // the value, and one typed into is marked once the value it covers changes.
        input.addEventListener('input', function () {
          editing = key;
          input.classList.remove('unconfirmed');
        });
        input.addEventListener('blur', function () {
          if (editing === key) editing = null;
          input.classList.remove('outdated');
          if (node.payload && !pending[key]) input.value = look(node.payload).text;
        });
        input.addEventListener('keydown', function (ev) {
          if (ev.key !== 'Enter') return;
          var text = input.value.trim();
          var number = Number(text);
          var payload = node.payload || e;
          if (!confirmed(payload, 'enter')) {
            input.blur();
            return;
          }
          if (!live) {
            // Nothing is kept to be written later: the operator sees the entry was not taken and may type it again.
            input.classList.add('unsent');
            showToast(notSent);
            return;
          }
          var entry = ++entryCount;
          pending[key] = { entry: entry, text: input.value };
          input.classList.remove('unsent');
          input.classList.add('pending');
          input.title = 'Sent, not confirmed by the runtime yet';
          editing = null;
          input.blur();
          enter(key, onScreenOf(payload, { t: 'enter', elementId: e.id, entry: entry,
            value: e.type === 'StringInput' || text === '' || isNaN(number) ? text : number }));
        });
        node.appendChild(input);
      } else if (isButton) {
        // The latest payload decides: confirm may change while the page is open.
        node.addEventListener('pointerdown', function () { if (node.payload) press(node.payload); });
        ['pointerup', 'pointerleave', 'pointercancel'].forEach(function (name) {
          node.addEventListener(name, function () { release(key); });
        });
        node.addEventListener('click', function () { if (node.payload) clickElement(node.payload); });
      }
      screenBox.appendChild(node);
    }
    node.payload = e;
    node.className = 'el' + (buttonKinds[e.type] ? ' button' : '') + (e.layer === 'popup' ? ' popup' : '') + (e.quality && e.quality !== 'good' ? ' bad' : '');
    node.style.left = (Number(e.x) || 0) * fitX + 'px';
    node.style.top = (Number(e.y) || 0) * fitY + 'px';
    node.style.width = sizeOf(e).w + 'px';
    node.style.height = sizeOf(e).h + 'px';
    node.style.zIndex = (Number(e.z) || 0) + (e.layer === 'popup' ? 100000 : 0);
    node.style.display = e.visible === false ? 'none' : 'flex';
    var shows = look(e);
    var pieces = pieceKinds[e.type];
    if (pieces || drawnKinds[e.type]) {
      // The drawing paints all there is: a radio button is no button face, a chart has no ground.
      node.style.background = 'transparent';
    } else if (isInput) {
      node.style.background = colour(e.background, '#64748B');
    } else if (shows.level !== undefined) {
      // A level fills its share of the track, from the left or from the bottom.
      var share = (shows.level * 100).toFixed(2) + '%';
      node.style.background = 'linear-gradient(' + (shows.upright ? 'to top' : 'to right') + ', ' + shows.fill + ' ' + share
        + ', ' + shows.track + ' ' + share + ')';
    } else {
      node.style.background = shows.fill || (shows.bare ? 'transparent' : e.background || '');
    }
    node.dataset.level = shows.level === undefined ? '' : String(shows.level);
    // A symbol that is not active is shown faded, as in the window.
    node.style.opacity = shows.dim ? '0.55' : '';
    node.style.borderRadius = e.type === 'Lamp' && !shows.bare ? '9999px' : isInput ? '4px' : '';
    // An input's frame and a lamp's rim as the window draws them.
    var rim = isInput ? num(e.strokeWidth, e.type === 'StringInput' ? 2 : 1) : e.type === 'Lamp' && !shows.bare ? num(e.strokeWidth, 1) : 0;
    node.style.border = rim > 0 ? rim + 'px solid ' + colour(e.stroke, isInput ? '#404040' : '#111827') : '';
    // The text where the window's widget writes it, in its size and colour unless the element names them.
    var place = textPlaces[e.type] || (/Symbol$/.test(e.type || '') ? textPlaces.Image : {});
    // A label's or text area's text stands where its align puts it, left unless it says centre or right.
    var aligned = place.takesAlign && (alignOf(e) === 'center' || alignOf(e) === 'right') ? alignOf(e) : '';
    node.style.justifyContent = aligned === 'center' ? 'center' : aligned === 'right' ? 'flex-end' : place.justify || '';
    node.style.textAlign = aligned;
    node.style.alignItems = place.align || '';
    node.style.padding = place.padding || '';
    node.style.fontFamily = place.family || '';
    node.style.color = e.color ? String(e.color) : place.colour || '';
    node.style.fontSize = e.fontSize ? Number(e.fontSize) + 'px' : place.size ? place.size + 'px' : '';
    node.style.fontWeight = place.takesBold && truthy(e.bold) ? 'bold' : '';
    node.style.whiteSpace = place.keepsLines ? 'pre-wrap' : '';
    node.style.overflowWrap = place.keepsLines ? 'anywhere' : '';
    if (e.type === 'TextArea') {
      // The window's text area: its frame of strokeWidth (none unless given) with round corners.
      var frame = num(e.strokeWidth, 0);
      node.style.border = frame > 0 ? frame + 'px solid ' + colour(e.stroke, '#475569') : '';
      node.style.borderRadius = '4px';
      node.style.background = colour(e.background, 'transparent');
    }
    node.dataset.value = shownValue(e);
    node.dataset.fill = shows.fill;
    node.dataset.drawn = pieces ? 'pieces' : '';
    if (isInput) {
      var field = node.firstChild;
      // A password shows as the window's dots, never as its characters, also while it is typed.
      field.type = truthy(e.password) ? 'password' : 'text';
      field.style.textAlign = e.type === 'StringInput' || alignOf(e) === 'left' ? 'left' : alignOf(e) === 'right' ? 'right' : 'center';
      field.style.fontSize = num(e.fontSize, 16) + 'px';
      field.style.color = colour(e.color, '#F9FAFB');
      if (pending[key]) {
        // The entry stays in the field until the runtime tells how it went.
      } else if (editing !== key) {
        field.value = shows.text;
        field.classList.remove('unsent');
      } else if (field.dataset.shown !== shows.text) {
        field.classList.add('outdated');
        field.title = 'The value is now ' + shows.text;
      }
      field.dataset.shown = shows.text;
    } else if (drawnKinds[e.type]) {
      drawnKinds[e.type](node, e);
    } else if (pieces) {
      node.textContent = '';
      pieces(node, e, shows);
    } else {
      var picture = shows.picture || '';
      var img = node.querySelector('img.picture');
      if (!img !== (picture === '') || node.dataset.caption !== shows.text) {
        node.textContent = shows.text;
        node.dataset.caption = shows.text;
        img = null;
        if (picture !== '') {
          img = document.createElement('img');
          img.className = 'picture';
          img.alt = '';
          node.appendChild(img);
        }
      }
      // A new address is loaded into the same picture, which shows the one before until then.
      if (img && img.dataset.path !== picture) {
        img.dataset.path = picture;
        img.src = picture;
        node.easeUntil = Date.now() + 600;
      }
      if (img) img.style.objectFit = shows.stretch ? 'fill' : 'contain';
    }
  }

  function onMessage(event) {
    var m;
    try { m = JSON.parse(event.data); } catch (err) { return; }
    heardAt = Date.now();
    heardTick = performance.now();
    if (typeof m.at === 'number' && (runtimeLead === null || m.at - heardTick > runtimeLead))
      runtimeLead = m.at - heardTick;
    sendAwaiting();
    if (m.t === 'beat') return;
    if (m.t === 'entered') {
      onEntered(m);
    } else if (m.t === 'hello') {
      live = true;
      reconnects = 0;
      beatMs = Number(m.beatMs) > 0 ? Number(m.beatMs) : 2000;
      popupId = m.popupId || '';
      currentScreen = m.screenId || '';
      // A new connection starts on the runtime's start screen: the display goes back to the one it was on.
      if (lastScreen && lastScreen !== currentScreen) send({ t: 'goto', screenId: lastScreen });
      drawingsKey = m.drawings || '';
      statusText = m.session + ' · ' + m.writePolicy;
      statusLine.textContent = statusText;
    } else if (m.t === 'popup') {
      popupId = m.popupId || '';
    } else if (m.t === 'patch') {
      var resized = (Number(m.screenWidth) || 0) !== design.w || (Number(m.screenHeight) || 0) !== design.h;
      design = { w: Number(m.screenWidth) || 0, h: Number(m.screenHeight) || 0 };
      currentScreen = m.screenId || currentScreen;
      lastScreen = currentScreen;
      if (m.delta !== true) markStale(false);
      if (resized) fitScreen();
      screenBox.style.background = textOf(m.screenBackground, '') || '#1E1E1E';
      render(m.elements || [], m.delta === true);
      // A patch marked held brings part of what changed: the page says that its state is held back
      // until one brings the rest.
      statusLine.dataset.held = m.held === true ? 'true' : '';
      if (!staleSince) statusLine.textContent = statusText + (m.held === true ? ' · state held back' : '');
      // A new size moves every element shown, not only those the patch carries.
      if (resized && m.delta === true) render(Object.keys(shown).map(function (id) { return shown[id]; }), true);
    } else if (m.t === 'toast') {
      showToast(m.offline ? 'Communication offline' : m.text);
    } else if (m.t === 'nav' || m.t === 'reload') {
      releaseAll();
      screenBox.textContent = '';
      dim = null;
      shown = Object.create(null);
      nodes = Object.create(null);
    }
  }

  // The wait before the next try: doubling from 1 s to 30 s, each drawn within a quarter of it either way, so that
  // the displays of a panel that restarted do not come back in lockstep.
  function retryDelay(tries) {
    return Math.min(30000, 1000 * Math.pow(2, Math.min(tries, 5))) * (0.75 + Math.random() * 0.5);
  }

  function lost(wsPort) {
    if (!live && !socket) return;
    live = false;
    held = {};
    clearInterval(heartbeat);
    heartbeat = 0;
    markStale(true);
    lostEntries();
    var old = socket;
    socket = null;
    if (old) {
      old.onmessage = null;
      old.onclose = null;
      try { old.close(); } catch (err) { /* a socket that never opened */ }
    }
    setTimeout(function () { connect(wsPort); }, retryDelay(reconnects++));
  }

  function connect(wsPort) {
    var opened = new WebSocket('ws://' + location.hostname + ':' + wsPort + '/');
    socket = opened;
    heardAt = Date.now();
    runtimeLead = null;
    opened.onmessage = onMessage;
    opened.onopen = function () { if (!staleSince) statusLine.textContent = 'connected'; };
    opened.onclose = function () { if (socket === opened) lost(wsPort); };
  }

  // A connection that went silent is lost as one that closed.
  // A page held meanwhile (a dialog open) heard nothing because it ran nothing: its silence counts from when it runs
  // again, so the messages that waited behind the dialog come first.
  var silenceChecked = Date.now();
  setInterval(function () {
    var now = Date.now();
    if (now - silenceChecked > 1000) heardAt = Math.max(heardAt, now);
    silenceChecked = now;
    if (socket && now - heardAt > 2 * beatMs) lost(socketPort);
  }, 250);

  // Clocks run and pipes flow between patches, as the window's do, and moving scenes are fetched again.
  setInterval(function () {
    Object.keys(shown).forEach(function (key) {
      var e = shown[key];
      var node = e.type === 'Clock' || e.type === 'AnalogClock' || isScene(String(e.type || '')) || flowing(e)
        ? nodes[key] : null;
      if (!node) return;
      if (e.type === 'Clock') node.textContent = clockText(e, new Date());
      else if (e.type === 'Pipe') { node.textContent = ''; drawShape(node, e); }
      else if (e.type === 'AnalogClock') drawAnalogClock(node, e, new Date());
      else {
        var img = node.querySelector('img.picture');
        var live = truthy(e.sceneTimed) || (moving(e) && Date.now() < (node.easeUntil || 0));
        if (img && img.complete && live && img.dataset.path) img.src = img.dataset.path + '&t=' + Date.now();
      }
    });
  }, 200);

  window.addEventListener('blur', releaseAll);

  // The runtime may refuse a request while it is busy (its own admission) or not be up yet: the page asks again.
  var socketPort = 0;
  function start(tries) {
    fetch('/api/health').then(function (r) {
      if (!r.ok) throw new Error('status ' + r.status);
      return r.json();
    }).then(function (health) {
      display = { w: health.deviceWidth || 1280, h: health.deviceHeight || 800, fit: health.fit === 'stretch' ? 'stretch' : 'contain' };
      fitScreen();
      socketPort = health.wsPort;
      connect(socketPort);
    }).catch(function () {
      statusLine.textContent = 'runtime not reachable · trying again';
      setTimeout(function () { start(tries + 1); }, retryDelay(tries));
    });
  }
  start(0);
}());
