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
      if (e.background) node.style.background = e.background;
      if (e.color) node.style.color = e.color;
      if (e.fontSize) node.style.fontSize = Number(e.fontSize) + 'px';
      node.dataset.value = shownValue(e);
      if (isInput) {
        var field = node.firstChild;
        if (editing !== key) field.value = e.password ? '' : shownValue(e);
      } else {
        node.textContent = isButton ? String(e.text || e.label || '') : shownValue(e);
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

  window.addEventListener('blur', releaseAll);

  fetch('/api/health').then(function (r) { return r.json(); }).then(function (health) {
    screenBox.style.width = (health.deviceWidth || 800) + 'px';
    screenBox.style.height = (health.deviceHeight || 480) + 'px';
    connect(health.wsPort);
  }).catch(function () { statusLine.textContent = 'runtime not reachable'; });
}());
