// The game's page and the lab's: keeps the canvas at the display's own
// pixels, reads the take from the link (#take=, the key script deflated and
// in base64url), puts the link of a take on the clipboard, and starts the
// program its script tag names (data-program). The lab's page also opens
// take files, by its button or dropped on it.
"use strict";

const program = document.currentScript.dataset.program || "kestrel";
const canvas = document.getElementById("canvas");
const say = document.getElementById("say");
const share = document.getElementById("share");

// The canvas has one pixel per display pixel, so that the game's own
// scaler decides every pixel and the browser scales nothing.
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.round(window.innerWidth * ratio);
  canvas.height = Math.round(window.innerHeight * ratio);
}
fitCanvas();
window.addEventListener("resize", fitCanvas);

async function streamBytes(bytes, transform) {
  const stream = new Blob([bytes]).stream().pipeThrough(transform);
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function packTake(text) {
  const bytes = await streamBytes(new TextEncoder().encode(text),
                                  new CompressionStream("deflate-raw"));
  let binary = "";
  for (const byte of bytes) {
    binary += String.fromCharCode(byte);
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

async function unpackTake(packed) {
  const binary = atob(packed.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  const text = await streamBytes(bytes, new DecompressionStream("deflate-raw"));
  return new TextDecoder().decode(text);
}

let sayTimer = 0;
function sayLine(text) {
  say.textContent = text;
  say.style.display = "block";
  clearTimeout(sayTimer);
  sayTimer = setTimeout(() => { say.style.display = "none"; }, 4000);
}

// The link of a take: this page's address with the take as its fragment.
// The address bar shows it too, without reloading.
async function shareTake(script) {
  const link = location.href.split("#")[0] + "#take=" + await packTake(script);
  history.replaceState(null, "", link);
  try {
    await navigator.clipboard.writeText(link);
    sayLine("The link of this take is on the clipboard (" + link.length + " characters).");
  } catch (e) {
    sayLine("The link of this take is in the address bar (" + link.length + " characters).");
  }
  return link;
}

// The button shows while the mouse moves, and goes a little after.
let shareTimer = 0;
const buttons = document.getElementById("buttons");
window.addEventListener("mousemove", () => {
  buttons.style.display = "block";
  clearTimeout(shareTimer);
  shareTimer = setTimeout(() => { buttons.style.display = "none"; }, 3000);
});
share.addEventListener("click", () => {
  Module._kestrel_share();
  canvas.focus();
});

// The lab's: a take file opened becomes a new take.
const open = document.getElementById("open");
async function openTake(file) {
  Module.kestrelOpened = await file.text();
  Module._kestrel_lab_open();
  canvas.focus();
}
if (open) {
  const picker = document.getElementById("picker");
  open.addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => {
    if (picker.files.length > 0) {
      openTake(picker.files[0]);
    }
    picker.value = "";
  });
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => {
    event.preventDefault();
    if (event.dataTransfer.files.length > 0) {
      openTake(event.dataTransfer.files[0]);
    }
  });
}

// A link pasted over this one is a new take: start again with it.
window.addEventListener("hashchange", () => location.reload());

window.kestrelPage = { packTake, unpackTake };

var Module = {
  canvas: canvas,
  kestrelTake: "",
  kestrelShare: (script) => { window.kestrelPage.lastShare = shareTake(script); },
  kestrelSay: sayLine,
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onRuntimeInitialized: () => { window.kestrelPage.ready = true; },
};

(async () => {
  const match = /^#take=([A-Za-z0-9_-]*)$/.exec(location.hash);
  if (match) {
    try {
      Module.kestrelTake = await unpackTake(match[1]);
    } catch (e) {
      sayLine("The take in this link is damaged: it is left out.");
    }
  }
  canvas.focus();
  const script = document.createElement("script");
  script.src = program + ".js";
  document.body.appendChild(script);
})();
