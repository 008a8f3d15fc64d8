// Runs the script the web view injects into every document (the file named
// by the first argument, written from the product's build) against a window
// whose chrome.webview.postMessage is recorded, then acts as a page would.
// Exits with 1 and names each check that failed.
'use strict';

const fs = require('fs');

const script = fs.readFileSync(process.argv[2], 'utf8');
const failures = [];

function check(name, holds) {
  if (!holds) {
    failures.push(name);
  }
}

// A fresh window with the script run in it, and what its host received.
function load() {
  const posted = [];
  const window = {
    chrome: {
      webview: {
        postMessage(...args) {
          posted.push(args);
        },
      },
    },
  };
  // The document's own scripts are not strict unless they say so; the
  // injected one does not.
  new Function('window', script)(window);
  return { window, posted };
}

// A page's code run with `window` in scope, sloppy or strict; the error it
// threw, if any.
function page(window, code, strict) {
  try {
    new Function('window', (strict ? "'use strict';\n" : '') + code)(window);
    return null;
  } catch (error) {
    return error;
  }
}

// The argument reaches the host unchanged: the same value, alone.
{
  const { window, posted } = load();
  const object = { kind: 'ping', nested: [1, 2] };
  const values = ['text', '', object, 42, null, undefined];
  for (const value of values) {
    window.ipc.postMessage(value);
  }
  check('one host call per message', posted.length === values.length);
  values.forEach((value, index) => {
    const args = posted[index] || [];
    check(`message ${index} forwarded alone`, args.length === 1);
    check(`message ${index} forwarded unchanged`, args[0] === value);
  });
}

// What a page might try against window.ipc, sloppy (no effect) and strict
// (a TypeError, no effect). Each runs on a fresh window.
const attempts = [
  ['overwrite window.ipc', 'window.ipc = { postMessage() {} };'],
  ['delete window.ipc', 'if (!delete window.ipc) { throw new TypeError("not deleted"); }'],
  ['redefine window.ipc', "Object.defineProperty(window, 'ipc', { value: {} });"],
  ['redefine window.ipc with a getter', "Object.defineProperty(window, 'ipc', { get() { return {}; } });"],
  ['replace postMessage', 'window.ipc.postMessage = function () {};'],
  ['redefine postMessage', "Object.defineProperty(window.ipc, 'postMessage', { value() {} });"],
  ['delete postMessage', 'if (!delete window.ipc.postMessage) { throw new TypeError("not deleted"); }'],
  ['add a property', 'window.ipc.extra = 1;'],
  ['add a property by definition', "Object.defineProperty(window.ipc, 'extra', { value: 1 });"],
  ['change the prototype', 'if (!Reflect.setPrototypeOf(window.ipc, {})) { throw new TypeError("kept"); }'],
];
for (const strict of [false, true]) {
  for (const [name, code] of attempts) {
    const label = `${name} (${strict ? 'strict' : 'sloppy'})`;
    const { window, posted } = load();
    const ipc = window.ipc;
    const postMessage = ipc.postMessage;
    const error = page(window, code, strict);
    if (strict) {
      check(`${label} throws a TypeError`, error instanceof TypeError);
    }
    check(`${label} leaves window.ipc`, window.ipc === ipc);
    check(`${label} leaves its postMessage`, window.ipc.postMessage === postMessage);
    check(`${label} adds nothing`, Object.getOwnPropertyNames(window.ipc).join() === 'postMessage');
    check(`${label} keeps the prototype`, Object.getPrototypeOf(window.ipc) === Object.prototype);
    check(`${label} still forwards`, page(window, "window.ipc.postMessage('still');", strict) === null &&
                                          posted.length === 1 && posted[0][0] === 'still');
  }
}

// The property and the object are fixed for good, whatever is tried later.
{
  const { window } = load();
  const property = Object.getOwnPropertyDescriptor(window, 'ipc');
  check('window.ipc is a data property', property !== undefined && 'value' in property);
  check('window.ipc is not writable', property !== undefined && property.writable === false);
  check('window.ipc is not configurable', property !== undefined && property.configurable === false);
  check('window.ipc is frozen', Object.isFrozen(window.ipc));
}

if (failures.length > 0) {
  console.error('failed:\n  ' + failures.join('\n  '));
  process.exit(1);
}
console.log('the injected script keeps window.ipc fixed and forwards each message unchanged');
