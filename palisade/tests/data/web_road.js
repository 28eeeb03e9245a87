// Drives Debian's chromium, headless, through puppeteer-core for the web road
// test: opens the runtime's page and answers one line per command line.
//   node web_road.js            prints "READY 0" at once
// Commands (a popup's element is named popup-<elementId>):
//   open <url> [<file>]                    launches the browser and loads the page: "ok"; with a file, the page's
//                                          script (/app.js) is that file's, as a page an older runtime served
//   text <elementId>                       "text <shown value>" once something shows
//   wait <elementId> <value> <ms>          "ok" when it shows the value, else "fail <shown>"
//   enter <elementId> <text> [accept|dismiss|accept-after-<ms>]
//                                          types into the element's input and presses Enter: "ok";
//                                          with an answer, "dialog <message>" or "nodialog" as for click (the
//                                          last accepts the dialog after it stood open that long)
//   toast <ms>                             "toast <text>" once a toast shows, else "fail"
//   tries                                  "tries <json>": when (ms since the page opened) each connection it
//                                          began to the runtime's WebSocket began
//   addresses                              "addresses <json>": the address each of those connections went to
//   sent <kind> <ms>                       "ok" once the page sent a message of the kind ("t") on any of them since
//                                          it opened, else "fail"
//   clockback <ms>                         sets the page's wall clock (Date.now) that far back: "ok"
//   hold <ms>                              from now on the page's WebSocket tries stay connecting that long before
//                                          they are begun, as the browser holds tries after many failed ones: "ok"
//   undated on|off                         the page's messages go without the time it names for its inputs, as a
//                                          page of an older runtime sends them: "ok"
//   held                                   "held <n>": how many tries were begun held
//   mute                                   the page's open connections say nothing more to it and stay open when it
//                                          closes them, as ones a network lost without their end that the runtime
//                                          still holds: "muted <n>"
//   loads                                  "loads <n>": how often the page was loaded
//   watch <elementId>                      from now on keeps every text the page puts into the element's input: "ok"
//   sets                                   "sets <json>": the texts kept since the last watch
//   toasts <ms>                            "toasts <json>": the texts of the toasts shown since the page opened or
//                                          the last "toasts", once there is one or the time is up
//   cells <elementId> <text> <#rrggbb> <ms>
//                                          "ok <json>" once a cell of the table shows the text in the colour, else
//                                          "fail <json>": its lines (its header first), each the list of its cells as
//                                          "text #rrggbb"
//   pens <elementId>                       "pens <json>": a trend's pens, each the list of its points, each as where
//                                          it is drawn across and up the element, in shares of it (to 0.001)
//   field <elementId> <text> <marks> <ms>  "ok" once the element's input shows the text marked just so (the marks
//                                          among pending, unconfirmed, unsent and outdated, joined by ",", or "-"
//                                          for none), else "fail"; either way followed by its text and marks
//   click <elementId> <accept|dismiss>     clicks the element, answering a dialog it opens:
//                                          "dialog <message>" or "nodialog"
//   down <elementId> / up                  presses the mouse on the element, lets it go: "ok"
//   gone <elementId> <ms>                  "ok" once the element is no longer on the page, else "fail"
//   stale <ms> / fresh <ms>                "ok" once the page marks its values stale (or no longer does): "ok",
//                                          else "fail <status line>"
//   shot <file>                            saves a screenshot of the page: "ok"
//   screen <file>                          saves a screenshot of the screen's box alone: "ok"
//   dim                                    clicks the popup's dimmed background at its top left corner: "ok"
//   look <elementId>                       "look <json>": the shown text (lines joined by "|") and the state
//                                          colour (#rrggbb, or "" when none); a level's share (0..1, else null);
//                                          for a drawn kind its drawing (hands, pens, items), for a
//                                          calendar its selected day, for a picture its file, natural size,
//                                          fit and the RGBA colours of a grid of 5 x 3 points
//   quit
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const puppeteer = require(path.join(process.env.NPM_PEERS || '', 'puppeteer-core'));

(async () => {
  let browser = null;
  let page = null;
  const socketsBegun = [];
  const socketAddresses = [];
  const sentKinds = [];
  let loads = 0;
  const shown = (id) => page.evaluate((key) => {
    const node = document.getElementById('el-' + key);
    if (!node) return null;
    const input = node.querySelector('input');
    return input ? input.value : node.textContent;
  }, id);
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    for (;;) {
      const value = await test();
      if (value) return value;
      if (Date.now() > end) return null;
      await new Promise((r) => setTimeout(r, 20));
    }
  };
  // Runs the gesture, answering a dialog it opens: "dialog <message>" or "nodialog".
  const answered = async (answer, gesture) => {
    let message = null;
    const onDialog = (dialog) => {
      message = dialog.message();
      const late = /^accept-after-([0-9]+)$/.exec(answer);
      if (late)
        setTimeout(() => dialog.accept().catch(() => {}), Number(late[1]));
      else
        (answer === 'accept' ? dialog.accept() : dialog.dismiss()).catch(() => {});
    };
    page.on('dialog', onDialog);
    await gesture();
    await until(async () => message !== null, 500);
    page.off('dialog', onDialog);
    return message === null ? 'nodialog' : 'dialog ' + message;
  };
  // Launching a browser on a loaded machine takes a while: the test waits for
  // "open" with its own generous bound.
  console.log('READY 0');
  // A profile of the script's own, removed when it stops. The browser is asked to close first (the test allows
  // three seconds before it kills this script): killed, its helpers may still write there while it goes.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-road-profile-'));
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  let stopping = false;
  const stopNow = async () => {
    if (stopping) return;
    stopping = true;
    const child = browser ? browser.process() : null;
    if (browser) await Promise.race([browser.close().catch(() => {}), pause(1500)]);
    if (child && child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((r) => child.once('exit', r));
      child.kill('SIGKILL');
      await Promise.race([exited, pause(500)]);
    }
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    process.exit(0);
  };
  // "quit" (or the end of input) is served at once, also while a command runs.
  const queue = [];
  let wake = null;
  const lines = readline.createInterface({ input: process.stdin });
  lines.on('line', (line) => {
    if (line.trim() === 'quit') stopNow();
    queue.push(line);
    if (wake) { wake(); wake = null; }
  });
  lines.on('close', stopNow);
  for (;;) {
    if (queue.length === 0) await new Promise((r) => { wake = r; });
    const line = queue.shift().trim();
    const parts = line.split(/\s+/);
    try {
      if (parts[0] === 'open') {
        browser = await puppeteer.launch({
          executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
          headless: true,
          // Over a pipe the browser ends with this script, however it ends.
          pipe: true,
          timeout: 120000,
          protocolTimeout: 120000,
          userDataDir: profile,
          // Its own temporary files go there too, so that they leave with it.
          env: Object.assign({}, process.env, { TMPDIR: profile }),
          // Chromium refuses to start as root with its sandbox; any other account keeps it.
          args: ['--disable-gpu', '--no-first-run', '--no-default-browser-check']
            .concat(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
        });
        page = await browser.newPage();
        page.on('load', () => { ++loads; });
        // The toasts are kept across loads of the page.
        await page.evaluateOnNewDocument(() => {
          window.toastsShown = [];
          document.addEventListener('DOMContentLoaded', () => {
            const box = document.getElementById('toast');
            new MutationObserver(() => { if (!box.hidden) window.toastsShown.push(box.textContent); })
              .observe(box, { childList: true, characterData: true, subtree: true, attributes: true });
          });
        });
        // The file's name is the rest of the line: a folder's name may hold spaces.
        const scriptFile = parts[2] ? line.slice(line.indexOf(parts[1]) + parts[1].length).trim() : '';
        if (scriptFile) {
          const script = fs.readFileSync(scriptFile);
          await page.setRequestInterception(true);
          page.on('request', (request) => {
            if (new URL(request.url()).pathname === '/app.js')
              request.respond({ status: 200, contentType: 'text/javascript', body: script });
            else
              request.continue();
          });
        }
        const opened = Date.now();
        const network = await page.createCDPSession();
        network.on('Network.webSocketCreated', (event) => {
          socketsBegun.push(Date.now() - opened);
          socketAddresses.push(event.url);
        });
        network.on('Network.webSocketFrameSent', (event) => {
          try { sentKinds.push(JSON.parse(event.response.payloadData).t); } catch (err) { /* not a message of the page */ }
        });
        await network.send('Network.enable');
        await page.goto(parts[1], { waitUntil: 'load', timeout: 120000 });
        console.log('ok');
      } else if (parts[0] === 'text') {
        const value = await until(async () => { const v = await shown(parts[1]); return v ? v : null; }, 60000);
        console.log('text ' + (value === null ? '' : value));
      } else if (parts[0] === 'wait') {
        const ok = await until(async () => (await shown(parts[1])) === parts[2], Number(parts[3]));
        console.log(ok ? 'ok' : 'fail ' + (await shown(parts[1])));
      } else if (parts[0] === 'enter') {
        const selector = '#el-' + parts[1] + ' input';
        await page.waitForSelector(selector, { timeout: 60000 });
        await page.focus(selector);
        await page.$eval(selector, (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });
        await page.type(selector, parts[2]);
        if (parts[3])
          console.log(await answered(parts[3], () => page.keyboard.press('Enter')));
        else {
          await page.keyboard.press('Enter');
          console.log('ok');
        }
      } else if (parts[0] === 'type') {
        const selector = '#el-' + parts[1] + ' input';
        await page.waitForSelector(selector, { timeout: 60000 });
        console.log('type ' + (await page.$eval(selector, (input) => input.type)));
      } else if (parts[0] === 'click') {
        const selector = '#el-' + parts[1];
        await page.waitForSelector(selector, { timeout: 60000 });
        console.log(await answered(parts[2], () => page.click(selector)));
      } else if (parts[0] === 'down') {
        const node = await page.waitForSelector('#el-' + parts[1], { timeout: 60000 });
        const box = await node.boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        console.log('ok');
      } else if (parts[0] === 'up') {
        await page.mouse.up();
        console.log('ok');
      } else if (parts[0] === 'gone') {
        const ok = await until(() => page.evaluate((key) => !document.getElementById('el-' + key), parts[1]), Number(parts[2]));
        console.log(ok ? 'ok' : 'fail');
      } else if (parts[0] === 'stale' || parts[0] === 'fresh') {
        const want = parts[0] === 'stale';
        const ok = await until(() => page.evaluate((w) => document.getElementById('screen').classList.contains('stale') === w,
          want), Number(parts[1]));
        console.log(ok ? 'ok' : 'fail ' + (await page.evaluate(() => document.getElementById('status').textContent)));
      } else if (parts[0] === 'shot') {
        await page.screenshot({ path: parts[1] });
        console.log('ok');
      } else if (parts[0] === 'screen') {
        // The screen alone, without the page's status line over it.
        await page.evaluate(() => { document.getElementById('status').hidden = true; });
        const screen = await page.waitForSelector('#screen', { timeout: 60000 });
        await screen.screenshot({ path: parts[1] });
        console.log('ok');
      } else if (parts[0] === 'dim') {
        const node = await page.waitForSelector('#popup-dim', { visible: true, timeout: 60000 });
        const box = await node.boundingBox();
        await page.mouse.click(box.x + 4, box.y + 4);
        console.log('ok');
      } else if (parts[0] === 'look') {
        // A faceplate's elements have ids with slashes.
        await page.waitForSelector('#el-' + parts[1].replace(/[^A-Za-z0-9_-]/g, '\\$&'), { timeout: 60000 });
        const seen = await page.evaluate(async (key) => {
          const node = document.getElementById('el-' + key);
          const input = node.querySelector('input');
          // A level's colour is the first of its gradient, its share where that colour ends.
          const style = getComputedStyle(node);
          const gradient = style.backgroundImage.startsWith('linear-gradient') ? style.backgroundImage : '';
          const rgb = (gradient ? (gradient.match(/rgba?\([^)]*\)/) || [''])[0] : style.backgroundColor).match(/[0-9.]+/g) || [];
          const hex = (n) => ('0' + Number(n).toString(16)).slice(-2);
          // The element's frame colour of the page's style sheet is no state colour.
          let fill = node.dataset.fill && rgb.length >= 3 && (rgb.length < 4 || Number(rgb[3]) > 0)
            ? '#' + hex(rgb[0]) + hex(rgb[1]) + hex(rgb[2]) : '';
          let share = gradient ? Number((gradient.match(/\)\s+([0-9.]+)%/) || [0, NaN])[1]) / 100 : null;
          // A kind drawn in pieces keeps its state colour and level in its data.
          if (node.dataset.drawn) {
            const probe = document.createElement('i');
            probe.style.color = node.dataset.fill;
            document.body.appendChild(probe);
            const c = node.dataset.fill ? getComputedStyle(probe).color.match(/[0-9.]+/g) : null;
            probe.remove();
            fill = c ? '#' + hex(c[0]) + hex(c[1]) + hex(c[2]) : '';
            share = node.dataset.level === '' ? null : Number(node.dataset.level);
          }
          // A tick or a step's sign is no shown text.
          const plain = node.dataset.drawn
            ? Array.prototype.map.call(node.querySelectorAll('.caption'), (n) => n.textContent).join('|') : node.textContent;
          const parts = Array.prototype.map.call(node.querySelectorAll('.part'), (part) => part.textContent);
          // A picture: its file's name, natural size and the colours of a grid of 5 x 3 of its points once
          // it is loaded.
          const img = node.querySelector('img.picture');
          if (img) {
            if (!img.complete) await new Promise((done) => { img.onload = done; img.onerror = done; });
            const canvas = document.createElement('canvas');
            canvas.width = Math.max(1, img.naturalWidth);
            canvas.height = Math.max(1, img.naturalHeight);
            const context = canvas.getContext('2d');
            context.drawImage(img, 0, 0);
            const points = [];
            for (let row = 0; row < 3; ++row) {
              for (let column = 0; column < 5; ++column) {
                const x = Math.floor((column + 0.5) / 5 * canvas.width), y = Math.floor((row + 0.5) / 3 * canvas.height);
                points.push(Array.from(context.getImageData(x, y, 1, 1).data));
              }
            }
            return { text: node.textContent, fill, level: share, opacity: Number(style.opacity),
                     picture: { file: decodeURIComponent(img.src.split('?')[0].split('/').pop()), width: img.naturalWidth,
                                height: img.naturalHeight, fit: getComputedStyle(img).objectFit, points } };
          }
          // A drawing: the hands' angles (degrees from twelve), each pen's number of points and the last one's
          // height as a share of the element, each bar's or slice's colour.
          const svg = node.querySelector('svg');
          const selected = node.querySelector('.selected');
          if (selected)
            return { text: plain, fill, level: share, selected: selected.textContent };
          if (!svg)
            return { text: input ? input.value : parts.length ? parts.join('|') : plain, fill, level: share };
          const h = Number(svg.getAttribute('height')) || 1;
          const hands = Array.prototype.map.call(svg.querySelectorAll('line.hand'), (l) => {
            const a = Math.atan2(Number(l.getAttribute('x2')) - Number(l.getAttribute('x1')),
              Number(l.getAttribute('y1')) - Number(l.getAttribute('y2'))) * 180 / Math.PI;
            return (a + 360) % 360;
          });
          const pens = Array.prototype.map.call(svg.querySelectorAll('polyline.pen'), (l) => {
            const points = l.points;
            return { points: points.numberOfItems, last: 1 - points.getItem(points.numberOfItems - 1).y / h };
          });
          const items = Array.prototype.map.call(svg.querySelectorAll('.item'), (i) => {
            const c = getComputedStyle(i).fill.match(/[0-9.]+/g) || [];
            const hex = (n) => ('0' + Number(n).toString(16)).slice(-2);
            return '#' + hex(c[0]) + hex(c[1]) + hex(c[2]);
          });
          return { text: parts.join('|'), fill, level: share, drawing: { hands, pens, items } };
        }, parts[1]);
        console.log('look ' + JSON.stringify(seen));
      } else if (parts[0] === 'cells') {
        await page.waitForSelector('#el-' + parts[1], { timeout: 60000 });
        const lines = () => page.evaluate((key) => {
          const hex = (n) => ('0' + Number(n).toString(16)).slice(-2);
          const table = document.getElementById('el-' + key).querySelector('.piece');
          return table ? Array.prototype.map.call(table.children, (line) =>
            Array.prototype.map.call(line.querySelectorAll('.caption'), (cell) => {
              const c = getComputedStyle(cell).color.match(/[0-9.]+/g) || [];
              return cell.textContent + ' #' + hex(c[0]) + hex(c[1]) + hex(c[2]);
            })) : [];
        }, parts[1]);
        const want = parts[2] + ' ' + parts[3].toLowerCase();
        const ok = await until(async () => (await lines()).some((line) => line.indexOf(want) >= 0), Number(parts[4]));
        console.log((ok ? 'ok ' : 'fail ') + JSON.stringify(await lines()));
      } else if (parts[0] === 'pens') {
        await page.waitForSelector('#el-' + parts[1] + ' svg', { timeout: 60000 });
        const pens = await page.evaluate((key) => {
          const svg = document.querySelector('#el-' + key + ' svg');
          const w = Number(svg.getAttribute('width')) || 1, h = Number(svg.getAttribute('height')) || 1;
          const share = (n) => Math.round(n * 1000) / 1000;
          return Array.prototype.map.call(svg.querySelectorAll('polyline.pen'), (line) => {
            const placed = line.transform.baseVal.consolidate();
            const m = placed ? placed.matrix : svg.createSVGMatrix();
            return Array.from({ length: line.points.numberOfItems }, (_, i) => line.points.getItem(i))
              .map((p) => [share((m.a * p.x + m.e) / w), share(1 - p.y / h)]);
          });
        }, parts[1]);
        console.log('pens ' + JSON.stringify(pens));
      } else if (parts[0] === 'field') {
        const selector = '#el-' + parts[1] + ' input';
        await page.waitForSelector(selector, { timeout: 60000 });
        const state = () => page.$eval(selector, (input) => {
          const marks = ['pending', 'unconfirmed', 'unsent', 'outdated'].filter((m) => input.classList.contains(m));
          return input.value + ' ' + (marks.length ? marks.join(',') : '-');
        });
        const ok = await until(async () => (await state()) === parts[2] + ' ' + parts[3], Number(parts[4]));
        console.log((ok ? 'ok ' : 'fail ') + (await state()));
      } else if (parts[0] === 'tries') {
        console.log('tries ' + JSON.stringify(socketsBegun));
      } else if (parts[0] === 'sent') {
        console.log((await until(async () => sentKinds.includes(parts[1]), Number(parts[2]))) ? 'ok' : 'fail');
      } else if (parts[0] === 'addresses') {
        console.log('addresses ' + JSON.stringify(socketAddresses));
      } else if (parts[0] === 'hold') {
        await page.evaluate((ms) => {
          const Real = window.realWebSocket || window.WebSocket;
          window.realWebSocket = Real;
          function Held(url) {
            window.heldTries = (window.heldTries || 0) + 1;
            this.state = Real.CONNECTING;
            this.real = null;
            this.timer = setTimeout(() => {
              const ws = new Real(url);
              this.real = ws;
              ws.onopen = (e) => { if (this.onopen) this.onopen(e); };
              ws.onmessage = (e) => { if (this.onmessage) this.onmessage(e); };
              ws.onclose = (e) => { if (this.onclose) this.onclose(e); };
            }, ms);
          }
          Object.defineProperty(Held.prototype, 'readyState', {
            get() { return this.real ? this.real.readyState : this.state; },
          });
          Held.prototype.send = function (data) { this.real.send(data); };
          Held.prototype.close = function () {
            clearTimeout(this.timer);
            this.state = Real.CLOSED;
            if (this.real) this.real.close();
          };
          ['CONNECTING', 'OPEN', 'CLOSING', 'CLOSED'].forEach((k) => { Held[k] = Real[k]; });
          window.WebSocket = ms > 0 ? Held : Real;
        }, Number(parts[1]));
        console.log('ok');
      } else if (parts[0] === 'undated') {
        await page.evaluate((on) => {
          const send = window.datedSend || WebSocket.prototype.send;
          window.datedSend = send;
          WebSocket.prototype.send = !on ? send : function (text) {
            const m = JSON.parse(text);
            delete m.until;
            return send.call(this, JSON.stringify(m));
          };
        }, parts[1] === 'on');
        console.log('ok');
      } else if (parts[0] === 'mute') {
        const sockets = await page.queryObjects(await page.evaluateHandle(() => WebSocket.prototype));
        const count = await page.evaluate((list) => {
          window.mutedSockets = window.mutedSockets || [];
          const open = list.filter((ws) => ws.readyState === WebSocket.OPEN && window.mutedSockets.indexOf(ws) < 0);
          open.forEach((ws) => {
            ws.onmessage = null;
            ws.close = () => {};
            window.mutedSockets.push(ws);
          });
          return open.length;
        }, sockets);
        await sockets.dispose();
        console.log('muted ' + count);
      } else if (parts[0] === 'held') {
        console.log('held ' + (await page.evaluate(() => window.heldTries || 0)));
      } else if (parts[0] === 'loads') {
        console.log('loads ' + loads);
      } else if (parts[0] === 'clockback') {
        await page.evaluate((ms) => { const real = Date.now; Date.now = () => real() - ms; }, Number(parts[1]));
        console.log('ok');
      } else if (parts[0] === 'watch') {
        await page.waitForSelector('#el-' + parts[1] + ' input', { timeout: 60000 });
        await page.$eval('#el-' + parts[1] + ' input', (input) => {
          const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
          window.fieldSets = [];
          Object.defineProperty(input, 'value', {
            configurable: true,
            get() { return value.get.call(this); },
            set(text) { window.fieldSets.push(String(text)); value.set.call(this, text); },
          });
        });
        console.log('ok');
      } else if (parts[0] === 'sets') {
        console.log('sets ' + JSON.stringify(await page.evaluate(() => window.fieldSets || [])));
      } else if (parts[0] === 'toasts') {
        await until(() => page.evaluate(() => window.toastsShown.length > 0), Number(parts[1]));
        console.log('toasts ' + JSON.stringify(await page.evaluate(() => window.toastsShown.splice(0))));
      } else if (parts[0] === 'toast') {
        const text = await until(() => page.evaluate(() => {
          const t = document.getElementById('toast');
          return t && !t.hidden ? t.textContent : null;
        }), Number(parts[1]));
        console.log(text === null ? 'fail' : 'toast ' + text);
      } else {
        console.log('unknown');
      }
    } catch (err) {
      console.log('error ' + String(err.message || err).split('\n')[0]);
    }
  }
})().catch((err) => {
  console.log('FAILED ' + String(err.message || err).split('\n')[0]);
  process.exit(1);
});
