'use strict';
// The stand-in WebView2 runtime's page engine: a headless Chromium driven
// over the DevTools protocol on a pipe (--remote-debugging-pipe: messages on
// fd 3 and 4, each ended by a NUL), for one environment of the runtime.
//
//   node page_engine.js <port> <chromium program> <profiles folder>
//
// It connects to the runtime on 127.0.0.1:<port>. That connection is its
// lifeline: when it closes, however the runtime's process ended, the engine
// kills Chromium's whole process group, removes its profile and exits. It
// also exits when it cannot connect, and when Chromium ends by itself. The
// profile is a fresh folder below <profiles folder>, which the Wine session
// removes when it ends, for an engine ended with SIGKILL.
//
// The runtime sends one command a line, a JSON array [command, page, ...];
// the engine carries them out in order and answers with lines of
// "<event> <page> <text>":
//   ["page", n, width, height]       a new page (target) in the engine's one
//                                    browser context, 800 x 600 until told
//   ["script", n, source]            runs before the page's own scripts in
//                                    every document from then on
//   ["navigate", n, url]             -> "loaded n <title>" after the load event
//                                    (and "frame n <PNG in base64>" after every
//                                    load of the page)
//   ["viewport", n, w, h, visible]   -> "frame n ..." when visible
//   ["scripts", n, enabled]          scripts on or off
//   ["user-agent", n, text]
//   ["close", n]                     the runtime ends the page itself
// and of its own:
//   "message n <JSON text>"          the page called chrome.webview.postMessage
//   "closed n"                       the page closed itself and Chromium let it
//   "failed n <text>"                a command the engine refused
const childProcess = require('child_process');
const fs = require('fs');
const net = require('net');
const path = require('path');

const [port, chromium, profiles] = process.argv.slice(2);
const MESSAGE_BINDING = '__standInWebMessage';
// What the runtime gives every document before any other script: the
// window.chrome.webview the host's scripts talk to.
const RUNTIME_SCRIPT = `(() => {
  const send = window.${MESSAGE_BINDING};
  delete window.${MESSAGE_BINDING};
  window.chrome = window.chrome || {};
  window.chrome.webview = { postMessage: (message) => send(JSON.stringify(message)) };
})();`;

fs.mkdirSync(profiles, { recursive: true });
const profile = fs.mkdtempSync(path.join(profiles, 'lumatrove-engine-'));
let browser = null;
let ending = false;

function end(status) {
  if (ending) {
    return;
  }
  ending = true;
  if (browser !== null && browser.exitCode === null && browser.signalCode === null) {
    try {
      process.kill(-browser.pid, 'SIGKILL');
    } catch (error) {
      // Already gone.
    }
  }
  fs.rmSync(profile, { recursive: true, force: true });
  process.exit(status);
}

for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
  process.on(signal, () => end(1));
}

const args = [
  '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--disable-dev-shm-usage', '--disable-extensions', '--hide-scrollbars', '--mute-audio', `--user-data-dir=${profile}`,
  '--remote-debugging-pipe', 'about:blank',
];
if (process.getuid && process.getuid() === 0) {
  args.push('--no-sandbox');
}
// A process group of its own, so that every process Chromium starts ends
// with it.
browser = childProcess.spawn(chromium, args, { detached: true, stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
browser.on('error', () => end(1));
browser.on('exit', () => end(1));
const toBrowser = browser.stdio[3];
const fromBrowser = browser.stdio[4];

// --- the DevTools protocol -------------------------------------------------

let nextId = 1;
const pending = new Map();
const sessionHandlers = new Map();

function cdp(method, params = {}, sessionId = undefined) {
  const id = nextId++;
  const message = { id, method, params };
  if (sessionId !== undefined) {
    message.sessionId = sessionId;
  }
  toBrowser.write(JSON.stringify(message) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

let browserEvents;
let received = '';
fromBrowser.on('data', (chunk) => {
  received += chunk.toString('utf8');
  let end;
  while ((end = received.indexOf('\0')) >= 0) {
    const message = JSON.parse(received.slice(0, end));
    received = received.slice(end + 1);
    if (message.id !== undefined) {
      const waiter = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) {
        waiter.reject(new Error(message.error.message));
      } else {
        waiter.resolve(message.result);
      }
    } else if (message.sessionId !== undefined) {
      const handler = sessionHandlers.get(message.sessionId);
      if (handler) {
        handler(message.method, message.params);
      }
    } else {
      browserEvents(message.method, message.params);
    }
  }
});

// --- the runtime's connection ---------------------------------------------

const runtime = net.connect(Number(port), '127.0.0.1');
runtime.setNoDelay(true);
runtime.on('error', () => end(1));
runtime.on('close', () => end(0));

function tell(event, page, text = '') {
  runtime.write(`${event} ${page}${text === '' ? '' : ' ' + text}\n`);
}

const pages = new Map();  // page number -> { targetId, sessionId, width, height, visible, loaded }
let context = null;

// Sends the page as rendered, off the command queue: a capture asked for
// while a navigation is under way is answered late or never, so one that
// takes longer than CAPTURE_WAIT_MS is given up; a capture asked for
// meanwhile (the next load's) follows.
const CAPTURE_WAIT_MS = 2000;
function frame(number) {
  const page = pages.get(number);
  if (!page || !page.visible || !page.loaded) {
    return;
  }
  if (page.capturing) {
    page.captureAgain = true;
    return;
  }
  page.capturing = true;
  const capture = cdp('Page.captureScreenshot', { format: 'png' }, page.sessionId);
  const givenUp = new Promise((resolve) => setTimeout(resolve, CAPTURE_WAIT_MS, null));
  Promise.race([capture, givenUp]).catch(() => null).then((shot) => {
    page.capturing = false;
    if (shot !== null && pages.get(number) === page) {
      tell('frame', number, shot.data);
    }
    if (page.captureAgain) {
      page.captureAgain = false;
      frame(number);
    }
  });
}

async function viewport(page) {
  await cdp('Emulation.setDeviceMetricsOverride',
            { width: page.width, height: page.height, deviceScaleFactor: 1, mobile: false }, page.sessionId);
}

// Targets the browser attached us to, by target id, and who waits for one.
const attachments = new Map();
const attachmentWaiters = new Map();

function attachment(targetId) {
  if (attachments.has(targetId)) {
    return Promise.resolve(attachments.get(targetId));
  }
  return new Promise((resolve) => attachmentWaiters.set(targetId, resolve));
}

// Resolves at the next load event of the page's main frame.
function nextLoad(page) {
  return new Promise((resolve) => {
    page.loadWaiters.push(resolve);
  });
}

// The page's first document: a target made for it and held before it loads
// anything (the browser waits for its debugger), so that the runtime's and
// the host's scripts are in place for that document, which is then the
// only entry of the page's history, as a new web view's first page is.
async function open(number, page, url) {
  const { targetId } = await cdp('Target.createTarget', { url, browserContextId: context });
  const { sessionId } = await attachment(targetId);
  Object.assign(page, { targetId, sessionId });
  sessionHandlers.set(sessionId, (method, params) => {
    if (method === 'Runtime.bindingCalled' && params.name === MESSAGE_BINDING) {
      tell('message', number, params.payload.replace(/[\r\n\u2028\u2029]/g, (c) => JSON.stringify(c).slice(1, -1)));
    } else if (method === 'Page.loadEventFired') {
      // Every load, the host's navigations and the page's own, is shown.
      page.loaded = true;
      page.loadWaiters.splice(0).forEach((resolve) => resolve());
      frame(number);
    }
  });
  // Sent at once and answered once the target runs: until then the
  // renderer answers nothing, but the browser takes each command in order,
  // so all of them are in place before the document.
  const setup = [
    cdp('Page.enable', {}, sessionId),
    cdp('Runtime.enable', {}, sessionId),
    cdp('Runtime.addBinding', { name: MESSAGE_BINDING }, sessionId),
    ...[RUNTIME_SCRIPT, ...page.scripts].map(
      (source) => cdp('Page.addScriptToEvaluateOnNewDocument', { source }, sessionId)),
    cdp('Emulation.setScriptExecutionDisabled', { value: !page.scriptsEnabled }, sessionId),
    ...(page.userAgent === null ? [] : [cdp('Emulation.setUserAgentOverride', { userAgent: page.userAgent }, sessionId)]),
    viewport(page),
    cdp('Runtime.runIfWaitingForDebugger', {}, sessionId),
  ];
  await Promise.all(setup);
}

const commands = {
  // A page without a target until its first navigation.
  async page(number, width, height) {
    pages.set(number, {
      targetId: null, sessionId: null, width: width || 800, height: height || 600, visible: true, loaded: false,
      scripts: [], scriptsEnabled: true, userAgent: null, loadWaiters: [], capturing: false, captureAgain: false,
    });
  },
  async script(number, source) {
    const page = pages.get(number);
    page.scripts.push(source);
    if (page.sessionId !== null) {
      await cdp('Page.addScriptToEvaluateOnNewDocument', { source }, page.sessionId);
    }
  },
  async navigate(number, url) {
    const page = pages.get(number);
    const loaded = nextLoad(page);
    if (page.targetId === null) {
      await open(number, page, url);
    } else {
      const navigation = await cdp('Page.navigate', { url }, page.sessionId);
      if (navigation.errorText) {
        // Chromium shows its error page; no load may follow.
        tell('failed', number, `navigate ${navigation.errorText}`);
        return;
      }
    }
    await loaded;
    page.loaded = true;
    const { targetInfo } = await cdp('Target.getTargetInfo', { targetId: page.targetId });
    tell('loaded', number, targetInfo.title.replace(/[\r\n]/g, ' '));
  },
  async viewport(number, width, height, visible) {
    const page = pages.get(number);
    Object.assign(page, { width, height, visible });
    if (page.sessionId !== null && width > 0 && height > 0) {
      await viewport(page);
    }
    frame(number);
  },
  async scripts(number, enabled) {
    const page = pages.get(number);
    page.scriptsEnabled = enabled;
    if (page.sessionId !== null) {
      await cdp('Emulation.setScriptExecutionDisabled', { value: !enabled }, page.sessionId);
    }
  },
  async 'user-agent'(number, text) {
    const page = pages.get(number);
    page.userAgent = text;
    if (page.sessionId !== null) {
      await cdp('Emulation.setUserAgentOverride', { userAgent: text }, page.sessionId);
    }
  },
  async close(number) {
    const page = pages.get(number);
    pages.delete(number);
    if (page && page.targetId !== null) {
      await cdp('Target.closeTarget', { targetId: page.targetId });
    }
  },
};

browserEvents = (method, params) => {
  if (method === 'Target.attachedToTarget') {
    const { targetId } = params.targetInfo;
    attachments.set(targetId, params);
    const waiter = attachmentWaiters.get(targetId);
    attachmentWaiters.delete(targetId);
    if (waiter) {
      waiter(params);
    }
    return;
  }
  // A page that closed itself: Chromium destroyed its target although the
  // runtime did not ask it to.
  if (method === 'Target.targetDestroyed' || method === 'Target.detachedFromTarget') {
    for (const [number, page] of pages) {
      if (page.targetId !== null && page.targetId === params.targetId) {
        pages.delete(number);
        tell('closed', number);
      }
    }
  }
};

let queue = Promise.resolve();
let input = '';
runtime.on('connect', () => {
  queue = queue.then(async () => {
    await cdp('Target.setDiscoverTargets', { discover: true });
    await cdp('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
    ({ browserContextId: context } = await cdp('Target.createBrowserContext', {}));
  });
});
runtime.on('data', (chunk) => {
  input += chunk.toString('utf8');
  let newline;
  while ((newline = input.indexOf('\n')) >= 0) {
    const [command, number, ...rest] = JSON.parse(input.slice(0, newline));
    input = input.slice(newline + 1);
    queue = queue.then(() => commands[command](number, ...rest))
      .catch((error) => tell('failed', number, `${command} ${error.message}`.replace(/\s+/g, ' ')));
  }
});
