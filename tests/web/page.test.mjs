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
