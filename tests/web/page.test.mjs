// The game's page in headless chromium (Debian's, driven by Playwright)
// against the trace tool: the whole screen equals the frame the core
// composes (kestrel-trace --shot) placed as the game places it, at zero
// tolerance, at several window sizes and pixel ratios; a golden take given
// in the link ends with the golden trace's record; keys sent through the
// browser's DevTools protocol move the character as the trace moves it on
// the keys the page recorded, and C puts them in the link; the landing
// sound and the looping music in Web Audio.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateRawSync, inflateRawSync } from "node:zlib";
import { chromium } from "playwright-core";
import { servePage } from "../../tools/serve-web.mjs";

const pageDir = process.env.KESTREL_WEB_PAGE;
const trace = process.env.KESTREL_TRACE;
const sourceDir = process.env.KESTREL_SOURCE_DIR;
const out = process.env.KESTREL_WEB_OUT;
mkdirSync(out, { recursive: true });

// Hang guards only: a loaded machine may run the page far below 60 frames
// a second, and nothing here counts time.
const WAIT_MS = 120000;

let server;
let browser;
let base;

function chromiumPath() {
  return process.env.KESTREL_CHROMIUM ||
    execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
}

before(async () => {
  server = await servePage(pageDir, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

function packTake(script) {
  return deflateRawSync(Buffer.from(script)).toString("base64url");
}

function unpackTake(packed) {
  return inflateRawSync(Buffer.from(packed, "base64url")).toString();
}

function frameCount(script) {
  return script.split("\n").reduce((sum, line) => {
    const tokens = line.replace(/#.*/, "").trim().split(/\s+/).filter(Boolean);
    if (tokens.length === 0) {
      return sum;
    }
    return sum + (/^[0-9]+$/.test(tokens[0]) ? Number(tokens[0]) : 1);
  }, 0);
}

// The trace's rows for a script: the record's columns, frame first.
function traceRows(script) {
  const csv = execFileSync(trace, [], { input: script }).toString().trim().split("\n");
  return csv.slice(1).map((line) => line.split(","));
}

// The whole screen of width by height the game must show for the trace's
// frame `frame` of script: black, the 640x480 frame at the largest whole
// scale at which its visible 512x448 part fits, that part centred.
function expectedScreen(script, frame, width, height, name) {
  const shot = join(out, `${name}-frame.png`);
  execFileSync(trace, ["--shot", `${frame}:${shot}`], { input: script });
  const scale = Math.min(Math.floor(width / 512), Math.floor(height / 448));
  assert.ok(scale >= 1, "these sizes all have a whole scale");
  const left = Math.floor((width - 512 * scale) / 2) - 64 * scale;
  const top = Math.floor((height - 448 * scale) / 2) - 16 * scale;
  const file = join(out, `${name}-expected.png`);
  const geometry = `${left >= 0 ? "+" : ""}${left}${top >= 0 ? "+" : ""}${top}`;
  execFileSync("convert", ["-size", `${width}x${height}`, "xc:black", "(", shot, "-sample",
    `${640 * scale}x${480 * scale}`, ")", "-geometry", geometry, "-composite", "-alpha", "off",
    file]);
  return file;
}

function rgb(file) {
  return execFileSync("convert", [file, "-alpha", "off", "rgb:-"], { maxBuffer: 1 << 26 });
}

async function openPage(width, height, ratio, fragment = "") {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(base + fragment);
  await page.waitForFunction(() => window.kestrelPage?.ready === true, null, { timeout: WAIT_MS });
  return { context, page, errors };
}

async function framesRun(page) {
  return page.evaluate(() => Module._kestrel_frames());
}

async function waitForFrame(page, frame) {
  await page.waitForFunction((f) => Module._kestrel_frames() >= f, frame,
    { timeout: WAIT_MS, polling: 10 });
}

async function record(page, atTakeEnd) {
  return page.evaluate((end) => UTF8ToString(Module._kestrel_record(end)).split(","), atTakeEnd ? 1 : 0);
}

// The trace's row against the page's record: the columns up to cellY as
// numbers (the page prints floats in its own way), the landing sounds summed.
function assertRecord(pageRecord, rows, lastFrame, what) {
  const row = rows[lastFrame];
  assert.equal(Number(pageRecord[0]), lastFrame, `${what}: the frame`);
  for (let i = 1; i <= 15; ++i) {
    assert.equal(Number(pageRecord[i]), Number(row[i]), `${what}: column ${i}`);
  }
  const landings = rows.slice(0, lastFrame + 1).reduce((sum, r) => sum + Number(r[16]), 0);
  assert.equal(Number(pageRecord[16]), landings, `${what}: the landing sounds`);
}

async function assertScreen(page, expected, name) {
  const shot = join(out, `${name}-screen.png`);
  await page.screenshot({ path: shot });
  assert.ok(rgb(shot).equals(rgb(expected)), `${shot} differs from ${expected}`);
}

const GOLDEN = ["full_jump", "run_across", "ladder_climb", "shortest_hop"];

test("a golden take from the link ends with the trace's record and its screen", async () => {
  const sizes = [[1920, 1080, 1], [1280, 720, 1], [1280, 720, 2]];
  for (const [index, name] of GOLDEN.entries()) {
    const script = readFileSync(join(sourceDir, "tests/golden", `${name}.keys`)).toString();
    const frames = frameCount(script);
    const [width, height, ratio] = sizes[index % sizes.length];
    const what = `${name} at ${width}x${height}, ratio ${ratio}`;
    const { context, page, errors } = await openPage(width, height, ratio, "#take=" + packTake(script));
    assert.equal(await page.evaluate(() => Module._kestrel_take_frames()), frames, what);
    // Past the take's end: the character stands, and so does the screen.
    await waitForFrame(page, frames + 2);
    assertRecord(await record(page, true), traceRows(script), frames, what);
    const expected = expectedScreen(script, frames, width * ratio, height * ratio,
      `${name}-${width}x${height}x${ratio}`);
    await assertScreen(page, expected, `${name}-${width}x${height}x${ratio}`);
    assert.deepEqual(errors, [], what);
    await context.close();
  }
});

// Holds key for at least `frames` frames of the page.
async function holdKey(page, key, frames) {
  await page.keyboard.down(key);
  const from = await framesRun(page);
  await waitForFrame(page, from + frames);
  await page.keyboard.up(key);
}

// The runs of a script's keys, in order, without the frames with none.
function keyRuns(script) {
  return script.split("\n").map((line) => line.replace(/#.*/, "").trim()).filter(Boolean)
    .map((line) => line.split(/\s+/)).filter((tokens) => tokens[1] !== "-")
    .map((tokens) => ({ count: Number(tokens[0]), keys: tokens.slice(1).join(" ") }));
}

test("keys through the DevTools protocol move the character as the trace does, and C puts the take in the link", async () => {
  const { context, page, errors } = await openPage(1920, 1080, 1);
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.focus("#canvas");
  await holdKey(page, "ArrowRight", 40);
  await holdKey(page, "x", 30);
  await holdKey(page, "ArrowLeft", 6);
  // Long enough for the jump to land and the character to stand.
  await waitForFrame(page, (await framesRun(page)) + 120);
  const shot = join(out, "keys-screen.png");
  await page.screenshot({ path: shot });
  const standing = await record(page, false);

  await page.keyboard.press("c");
  await page.waitForFunction(() => window.kestrelPage.lastShare !== undefined, null, { timeout: WAIT_MS });
  const link = await page.evaluate(() => window.kestrelPage.lastShare);
  assert.equal(link, await page.evaluate(() => location.href), "the address bar shows the link");
  assert.equal(link, await page.evaluate(() => navigator.clipboard.readText()), "the clipboard holds it");
  const script = unpackTake(new URL(link).hash.replace(/^#take=/, ""));
  writeFileSync(join(out, "keys.keys"), script);

  // Each key held from the frame after its press to the frame of its
  // release, alone, in the order pressed.
  const runs = keyRuns(script);
  assert.deepEqual(runs.map((run) => run.keys), ["RIGHT", "X", "LEFT"], script);
  for (const [index, frames] of [40, 30, 6].entries()) {
    assert.ok(runs[index].count >= frames, `${runs[index].keys} held ${runs[index].count} frames`);
  }
  const frames = frameCount(script);
  assert.ok(frames >= Number(standing[0]), "the link holds every frame before the screenshot");
  const rows = traceRows(script);
  // The character stands: the page's record when the screen was taken is the
  // trace's at the take's end but for the frame number.
  assertRecord([String(frames), ...standing.slice(1)], rows, frames, "the keys' take");
  assert.ok(Number(standing[16]) >= 1, "the jump landed with its sound");
  assert.ok(rgb(shot).equals(rgb(expectedScreen(script, frames, 1920, 1080, "keys"))),
    `${shot} differs from the trace's frame`);

  // The link played back in a new page ends where the keys did.
  const replay = await openPage(1280, 720, 1, new URL(link).hash);
  await waitForFrame(replay.page, frames + 1);
  assertRecord(await record(replay.page, true), rows, frames, "the take from the link");
  await replay.context.close();
  assert.deepEqual(errors, []);
  await context.close();
});

test("the first key starts the looping music and the landing sound plays in Web Audio", async () => {
  const reference = readFileSync(process.env.KESTREL_MP3_REFERENCE);
  const wave = readFileSync(process.env.KESTREL_LANDING_WAVE);
  const script = readFileSync(join(sourceDir, "tests/golden/full_jump.keys")).toString();
  const frames = frameCount(script);
  const { context, page, errors } = await openPage(640, 480, 1, "#take=" + packTake(script));
  await page.route("**/reference/*", (route) =>
    route.fulfill({ body: route.request().url().endsWith("bgm.s16") ? reference : wave }));
  await page.waitForFunction(() => Boolean(Module.kestrelAudio?.music), null, { timeout: WAIT_MS });
  // Headless chromium lets a page sound without a gesture whatever the
  // flag says, so what is checked is that the page asks at the first key.
  assert.equal(await page.evaluate(() => Module.kestrelAudio.unlocked), false);
  // A key the game does not use: the take plays on undisturbed.
  await page.keyboard.press("Shift");
  await page.waitForFunction(() => Module.kestrelAudio.unlocked &&
    Module.kestrelAudio.context.state === "running", null, { timeout: WAIT_MS });
  await waitForFrame(page, frames);

  const music = await page.evaluate(async () => {
    const audio = Module.kestrelAudio;
    const buffer = audio.music.buffer;
    const reference = new Int16Array(await (await fetch("reference/bgm.s16")).arrayBuffer());
    const channels = buffer.numberOfChannels;
    let worst = 0;
    for (let c = 0; c < channels; ++c) {
      const samples = buffer.getChannelData(c);
      for (let i = 0; i < buffer.length; ++i) {
        worst = Math.max(worst, Math.abs(samples[i] * 32768 - reference[i * channels + c]));
      }
    }
    // The loop's seam rendered offline: the last second runs straight into
    // the first.
    const rate = buffer.sampleRate;
    const offline = new OfflineAudioContext(channels, 2 * rate, rate);
    const source = offline.createBufferSource();
    source.buffer = buffer;
    source.loop = audio.music.source.loop;
    source.connect(offline.destination);
    source.start(0, (buffer.length - rate) / rate);
    const rendered = await offline.startRendering();
    let seam = 0;
    for (let c = 0; c < channels; ++c) {
      const out = rendered.getChannelData(c);
      const samples = buffer.getChannelData(c);
      for (let i = 0; i < 2 * rate; ++i) {
        seam = Math.max(seam, Math.abs(out[i] - samples[(buffer.length - rate + i) % buffer.length]));
      }
    }
    return { frames: buffer.length, rate, referenceFrames: reference.length / channels, worst, seam,
      loop: audio.music.source.loop };
  });
  assert.equal(music.rate, 44100);
  assert.equal(music.frames, music.referenceFrames, "as many frames as libmpg123's gapless decoding");
  assert.ok(music.worst <= 1, `within one 16-bit step of libmpg123 (${music.worst})`);
  assert.ok(music.loop, "the music loops");
  assert.equal(music.seam, 0, "the loop's seam has no gap");

  const landing = await page.evaluate(async () => {
    const audio = Module.kestrelAudio;
    const sound = audio.sounds[0];
    const bytes = new Uint8Array(await (await fetch("reference/landing.wav")).arrayBuffer());
    const channels = sound.buffer.numberOfChannels;
    let worst = 0;
    const data = 44;  // the generated file's samples follow its 44-byte header
    for (let c = 0; c < channels; ++c) {
      const samples = sound.buffer.getChannelData(c);
      for (let i = 0; i < sound.buffer.length; ++i) {
        worst = Math.max(worst, Math.abs(samples[i] * 128 + 128 - bytes[data + i * channels + c]));
      }
    }
    return { started: audio.landings, playing: sound.source !== null, frames: sound.buffer.length,
      fileFrames: (bytes.length - data) / channels, worst };
  });
  const rows = traceRows(script);
  const landings = rows.reduce((sum, row) => sum + Number(row[16]), 0);
  assert.ok(landings >= 1);
  assert.equal(landing.started, landings, "a landing sound for each landing of the trace");
  assert.ok(landing.playing, "the landing sound was started in the running context");
  assert.equal(landing.frames, landing.fileFrames, "the embedded WAVE at its own rate");
  assert.equal(landing.worst, 0, "sample for sample");
  assert.deepEqual(errors, []);
  await context.close();
});
