// A small browser display: follows the runtime's screens over its WebSocket
// protocol and sends operator input back as messages.
(function () {
  'use strict';
  var screenBox = document.getElementById('screen');
  var statusLine = document.getElementById('status');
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
  // The elements shown, by id: a patch marked delta carries only those that changed.
  var shown = Object.create(null);

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN)
      socket.send(JSON.stringify(message));
  }

  // Input into a popup names the popup's screen; the page's own elements go to the current screen.
  function onScreenOf(e, message) {
    if (e.layer === 'popup' && popupId) message.screenId = popupId;
    return message;
  }

  // A held button is pressed towards the engine until it is let go; the
  // heartbeat keeps the engine's hold watchdog from releasing it meanwhile.
  function press(e) {
    var id = e.id;
    if (held[id]) return;
    held[id] = onScreenOf(e, {});
    send(onScreenOf(e, { t: 'momentary', elementId: id, phase: 'press' }));
    if (!heartbeat) {
      heartbeat = setInterval(function () {
        Object.keys(held).forEach(function (key) {
          send(Object.assign({ t: 'jogHeartbeat', elementId: key }, held[key]));
        });
      }, 300);
    }
  }

  function release(id) {
    if (!held[id]) return;
    var where = held[id];
    delete held[id];
    send(Object.assign({ t: 'momentary', elementId: id, phase: 'release' }, where));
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
    var list = [];
    if (typeof raw === 'string') {
      raw.split(',').forEach(function (part) {
        var p = part.trim();
        if (p === '') return;
        var eq = p.indexOf('=');
        list.push(eq >= 0 ? p.substring(eq + 1).trim() : p);
      });
    } else if (raw && raw.length !== undefined) {
      for (var i = 0; i < raw.length; ++i)
        list.push(typeof raw[i] === 'object' ? String(raw[i].label || raw[i].text || raw[i].key || '') : String(raw[i]));
    }
    return list;
  }
  // The time as the window's clock writes it: hh:mm:ss, with the date and the weekday when asked.
  function clockText(e, now) {
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    var t = two(now.getHours()) + ':' + two(now.getMinutes()) + ':' + two(now.getSeconds());
    if (truthy(e.showDate)) t = now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate()) + ' ' + t;
    if (truthy(e.showWeek)) t = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'][now.getDay()] + ' ' + t;
    return t;
  }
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
  function list(v) { return v && v.length !== undefined && typeof v !== 'string' ? v : []; }

  function drawAnalogClock(node, e, now) {
    var w = Number(e.w) || 0, h = Number(e.h) || 0;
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

  function drawTrend(node, e) {
    var w = Number(e.w) || 0, h = Number(e.h) || 0;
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
    for (var i = 0; i < pens.length; ++i) {
      var values = list(samples[pens[i]]), stamps = list(times[pens[i]]);
      if (values.length === 0) continue;
      var timed = history && stamps.length === values.length && t1 > t0;
      var points = values.map(function (v, n) {
        var x = timed ? (Number(stamps[n]) - t0) / (t1 - t0) * w : (values.length > 1 ? n / (values.length - 1) * w : w / 2);
        return x + ',' + (h - ratio(v, lo, hi) * h);
      });
      shape(svg, 'polyline', { points: points.join(' '), fill: 'none', 'stroke-width': 2, 'class': 'pen',
        stroke: colour(colors[i], fallback[i % fallback.length]) });
    }
    if (history) {
      var mark = shape(svg, 'text', { 'class': 'part', x: w - 4, y: 16, 'text-anchor': 'end', fill: '#F59E0B', 'font-size': 12, 'font-weight': 'bold' });
      mark.textContent = 'H';
    }
  }

  function drawChart(node, e) {
    var w = Number(e.w) || 0, h = Number(e.h) || 0;
    var svg = svgOf(node, w, h);
    var items = list(e.chartItems);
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
               level: barRatio, upright: num(e.h, 0) >= num(e.w, 0), track: colour(e.background, '#1F2937') };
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
      var rows = e.optionRows && e.optionRows.length !== undefined ? e.optionRows : [];
      var selected = num(e.selectedIndex, 0);
      var label = function (i) { return i >= 0 && i < rows.length ? textOf(rows[i].label, '') : ''; };
      return { text: '', parts: [label(selected - 1), label(selected), label(selected + 1)], fill: '' };
    }
    case 'MenuBar':
      return { text: '', fill: '', parts: String(e.items || '').split(',').map(function (part) {
        var p = part.trim();
        var eq = p.indexOf('=');
        return eq >= 0 ? p.substring(0, eq).trim() : p;
      }) };
    case 'AlarmBanner': {
      var alarms = truthy(e.hasAlarms);
      return { text: textOf(e.alarmText, 'No active alarms'), fill: alarms ? '#7F1D1D' : colour(e.background, '#1F2937') };
    }
    case 'ListView':
      return { text: '', fill: '', parts: (e.optionRows && e.optionRows.length !== undefined ? e.optionRows : []).map(function (row) {
        return textOf(row.label, '');
      }) };
    case 'RecipePanel': {
      var recipes = e.recipes && e.recipes.length !== undefined ? e.recipes : [];
      var names = recipes.map(function (r) { return textOf(r.name, '') !== '' ? String(r.name) : textOf(r.id, ''); });
      return { text: '', fill: '', parts: (recipes.length ? names : ['No recipes']).concat(['Load', 'Save']) };
    }
    case 'ReportPanel': {
      var reports = e.reports && e.reports.length !== undefined ? e.reports : [];
      return { text: '', fill: '', parts: [textOf(e.title, '') !== '' ? String(e.title) : 'Reports'].concat(reports.map(function (r) {
        return textOf(r.name, '') !== '' ? String(r.name) : textOf(r.id, '');
      })) };
    }
    case 'Table': {
      var heads = textOf(e.headers, '').trim() !== '' ? String(e.headers).split(',').map(function (h) { return h.trim(); }) : [];
      var cells = e.rowList && e.rowList.length !== undefined ? e.rowList : null;
      if (!cells) {
        var raw = textOf(e.rows, '');
        cells = raw.trim() === '' ? [] : raw.split(';').map(function (line) { return line.split(','); });
      }
      return { text: '', fill: '', table: { title: null, headers: heads, rows: cells, empty: '' } };
    }
    case 'AlarmTable':
      return { text: '', fill: '', table: { title: null,
        headers: [textOf(e.colTime, 'Time'), textOf(e.colLevel, 'Level'), textOf(e.colMessage, 'Message')],
        rows: (e.alarmRows && e.alarmRows.length !== undefined ? e.alarmRows : []).map(function (r) {
          return [textOf(r.raiseText, ''), textOf(r.severity, ''), textOf(r.message, '')];
        }), empty: textOf(e.emptyText, 'No alarms') } };
    case 'AuditLog':
      return { text: '', fill: '', table: { title: textOf(e.action, '') !== '' ? 'Log: ' + e.action : 'Operation log', headers: [],
        rows: (e.auditRows && e.auditRows.length !== undefined ? e.auditRows : []).map(function (r) {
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

  // The table-like kinds: an optional title, a header row, the rows, or the text for no rows.
  function drawTable(node, t) {
    node.textContent = '';
    var cell = function (parent, tag, text) {
      var c = document.createElement(tag);
      if (text !== '') c.className = 'part';
      c.textContent = text;
      parent.appendChild(c);
      return c;
    };
    if (t.title !== null) cell(node, 'div', t.title);
    var grid = document.createElement('table');
    if (t.headers.length) {
      var head = document.createElement('tr');
      t.headers.forEach(function (h) { cell(head, 'th', String(h)); });
      grid.appendChild(head);
    }
    t.rows.forEach(function (row) {
      var line = document.createElement('tr');
      (row && row.length !== undefined ? row : []).forEach(function (v) {
        var c = cell(line, 'td', String(v));
        // The selected day sits in the window's blue disc.
        if (t.selected !== undefined && String(v) === t.selected) {
          c.className += ' selected';
          c.style.background = '#2563EB';
          c.style.borderRadius = '9999px';
        }
      });
      grid.appendChild(line);
    });
    node.appendChild(grid);
    if (!t.rows.length && t.empty !== '') cell(node, 'div', t.empty);
  }

  function render(elements, delta) {
    if (!delta) shown = Object.create(null);
    elements.forEach(function (e) {
      shown[e.id] = e;
      var key = 'el-' + e.id;
      var node = document.getElementById(key);
      var isInput = e.type === 'Numeric' || e.type === 'Input' || e.type === 'StringInput';
      var isButton = /Button$/.test(e.type || '');
      if (!node) {
        node = document.createElement('div');
        node.id = key;
        if (isInput) {
          var input = document.createElement('input');
          input.addEventListener('focus', function () { editing = key; });
          input.addEventListener('blur', function () { editing = null; });
          input.addEventListener('keydown', function (ev) {
            if (ev.key !== 'Enter') return;
            var text = input.value.trim();
            var number = Number(text);
            var payload = node.payload || e;
            if (confirmed(payload, 'enter'))
              send(onScreenOf(payload, { t: 'enter', elementId: e.id, value: e.type === 'StringInput' || text === '' || isNaN(number) ? text : number }));
            input.blur();
          });
          node.appendChild(input);
        } else if (isButton) {
          // The latest payload decides: confirm and layer may change while the page is open.
          var id = e.id;
          node.addEventListener('pointerdown', function () { if (node.payload) press(node.payload); });
          ['pointerup', 'pointerleave', 'pointercancel'].forEach(function (name) {
            node.addEventListener(name, function () { release(id); });
          });
          node.addEventListener('click', function () { if (node.payload) clickElement(node.payload); });
        }
        screenBox.appendChild(node);
      }
      node.payload = e;
      node.className = 'el' + (isButton ? ' button' : '') + (e.layer === 'popup' ? ' popup' : '') + (e.quality && e.quality !== 'good' ? ' bad' : '');
      node.style.left = (Number(e.x) || 0) + 'px';
      node.style.top = (Number(e.y) || 0) + 'px';
      node.style.width = (Number(e.w) || 0) + 'px';
      node.style.height = (Number(e.h) || 0) + 'px';
      node.style.zIndex = (Number(e.z) || 0) + (e.layer === 'popup' ? 100000 : 0);
      node.style.display = e.visible === false ? 'none' : 'flex';
      var shows = look(e);
      if (shows.level !== undefined) {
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
      node.style.borderRadius = (e.type === 'Lamp' && !shows.bare) || e.type === 'Switch' ? '9999px' : '';
      node.style.flexDirection = (shows.parts && e.type !== 'MenuBar') || shows.table ? 'column' : '';
      if (e.color) node.style.color = e.color;
      if (e.fontSize) node.style.fontSize = Number(e.fontSize) + 'px';
      node.dataset.value = shownValue(e);
      node.dataset.fill = shows.fill;
      if (isInput) {
        var field = node.firstChild;
        // A password shows as the window's dots, never as its characters, also while it is typed.
        field.type = truthy(e.password) ? 'password' : 'text';
        if (editing !== key) field.value = shows.text;
      } else if (drawnKinds[e.type]) {
        drawnKinds[e.type](node, e);
      } else if (shows.table) {
        drawTable(node, shows.table);
      } else if (shows.parts) {
        // One line per part, as the window's rows and entries.
        node.textContent = '';
        shows.parts.forEach(function (part) {
          if (part === '') return;
          var line = document.createElement('span');
          line.className = 'part';
          line.textContent = part;
          node.appendChild(line);
        });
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
    });
    if (delta) return;
    Array.prototype.slice.call(screenBox.children).forEach(function (node) {
      if (node.id !== 'popup-dim' && !shown[node.id.slice(3)]) screenBox.removeChild(node);
    });
    Object.keys(held).forEach(function (id) { if (!shown[id]) release(id); });
    showDim(elements.some(function (e) { return e.layer === 'popup'; }));
  }

  function onMessage(event) {
    var m;
    try { m = JSON.parse(event.data); } catch (err) { return; }
    if (m.t === 'hello') {
      popupId = m.popupId || '';
      drawingsKey = m.drawings || '';
      statusLine.textContent = m.session + ' · ' + m.writePolicy;
    } else if (m.t === 'popup') {
      popupId = m.popupId || '';
    } else if (m.t === 'patch') {
      render(m.elements || [], m.delta === true);
    } else if (m.t === 'toast') {
      showToast(m.offline ? 'Communication offline' : m.text);
    } else if (m.t === 'nav' || m.t === 'reload') {
      releaseAll();
      screenBox.textContent = '';
      dim = null;
      shown = Object.create(null);
    }
  }

  function connect(wsPort) {
    socket = new WebSocket('ws://' + location.hostname + ':' + wsPort + '/');
    socket.onmessage = onMessage;
    socket.onopen = function () { statusLine.textContent = 'connected'; };
    socket.onclose = function () {
      held = {};
      clearInterval(heartbeat);
      heartbeat = 0;
      statusLine.textContent = 'disconnected';
      setTimeout(function () { connect(wsPort); }, 2000);
    };
  }

  // Clocks run between patches, as the window's do, and moving scenes are fetched again.
  setInterval(function () {
    Object.keys(shown).forEach(function (id) {
      var e = shown[id];
      var node = e.type === 'Clock' || e.type === 'AnalogClock' || isScene(String(e.type || '')) ? document.getElementById('el-' + id) : null;
      if (!node) return;
      if (e.type === 'Clock') node.textContent = clockText(e, new Date());
      else if (e.type === 'AnalogClock') drawAnalogClock(node, e, new Date());
      else {
        var img = node.querySelector('img.picture');
        var live = truthy(e.sceneTimed) || (moving(e) && Date.now() < (node.easeUntil || 0));
        if (img && img.complete && live && img.dataset.path) img.src = img.dataset.path + '&t=' + Date.now();
      }
    });
  }, 200);

  window.addEventListener('blur', releaseAll);

  fetch('/api/health').then(function (r) { return r.json(); }).then(function (health) {
    screenBox.style.width = (health.deviceWidth || 800) + 'px';
    screenBox.style.height = (health.deviceHeight || 480) + 'px';
    connect(health.wsPort);
  }).catch(function () { statusLine.textContent = 'runtime not reachable'; });
}());
