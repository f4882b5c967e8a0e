// The lab's page in headless chromium: the take from the link, a route
// search on the page's worker threads, a take file opened, the takes that
// were not saved coming back from the browser's storage, and F9's save as
// a download.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { deflateRawSync, inflateRawSync } from "node:zlib";
import { chromium } from "playwright-core";
import { servePage } from "../../tools/serve-web.mjs";

const sourceDir = process.env.KESTREL_SOURCE_DIR;
const WAIT_MS = 120000;  // a hang guard only

let server;
let browser;
let base;

before(async () => {
  server = await servePage(process.env.KESTREL_WEB_PAGE, 0);
  base = `http://127.0.0.1:${server.address().port}/lab.html`;
  browser = await chromium.launch({
    executablePath: process.env.KESTREL_CHROMIUM ||
      execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

const message = (page) => page.evaluate(() => UTF8ToString(Module._kestrel_lab_message()));

async function waitForMessage(page, pattern) {
  await page.waitForFunction(() => window.kestrelPage?.ready === true, null, { timeout: WAIT_MS });
  await page.waitForFunction((source) => new RegExp(source).test(UTF8ToString(Module._kestrel_lab_message())),
    pattern.source, { timeout: WAIT_MS, polling: 20 });
  return message(page);
}

async function shownTake(page) {
  await page.evaluate(() => { window.kestrelPage.lastShare = undefined; Module._kestrel_share(); });
  await page.waitForFunction(() => window.kestrelPage.lastShare !== undefined, null, { timeout: WAIT_MS });
  const link = await page.evaluate(() => window.kestrelPage.lastShare);
  return inflateRawSync(Buffer.from(new URL(link).hash.replace(/^#take=/, ""), "base64url")).toString();
}

function frameKeys(script) {
  const keys = [];
  for (const line of script.split("\n")) {
    const tokens = line.replace(/#.*/, "").trim().split(/\s+/).filter(Boolean);
    if (tokens.length > 0) {
      keys.push(...Array(Number(tokens[0])).fill(tokens.slice(1).map((t) => t.toUpperCase()).sort().join(" ")));
    }
  }
  return keys;
}

test("the lab's page: a take from the link, a route search on threads, a take opened, the takes kept, a save downloaded", async () => {
  const script = readFileSync(join(sourceDir, "tests/golden/run_across.keys")).toString();
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(base + "#take=" + deflateRawSync(Buffer.from(script)).toString("base64url"));
  await waitForMessage(page, /the take from the link/);
  assert.ok(await page.evaluate(() => crossOriginIsolated), "served isolated, for the threads");
  const fromLink = frameKeys(script);
  assert.deepEqual(frameKeys(await shownTake(page)).slice(0, fromLink.length), fromLink);

  // P picks the tile at the foot, the Right arrow the next one; Return
  // searches from the shown frame and plays the route as a new take.
  await page.focus("#canvas");
  for (const key of ["p", "ArrowRight", "ArrowRight", "Enter"]) {
    await page.keyboard.press(key);
  }
  const found = await waitForMessage(page, /^(route|no route|tile)/);
  assert.match(found, /^tile [0-9]+,[0-9]+ in [0-9]+ frames/, found);

  // A take file opened through the page's file picker.
  const opened = "12 RIGHT\n20 X\n";
  const chooser = page.waitForEvent("filechooser");
  await page.evaluate(() => document.getElementById("open").click());
  await (await chooser).setFiles({ name: "hop.keys", mimeType: "text/plain", buffer: Buffer.from(opened) });
  const said = await waitForMessage(page, /opened take/);
  assert.match(said, /32 frames/);
  assert.deepEqual(frameKeys(await shownTake(page)).slice(0, 32), frameKeys(opened));

  // The route's take and the opened one were not saved (the link's is
  // kept by its link): they come back in a new page.
  // The lab writes its recovery file a few seconds after a change; the
  // page copies it to the browser's storage.
  await page.waitForFunction(() => {
    const path = "/storage/lab-recovery.keys";
    const heading = FS.analyzePath(path).exists ? FS.readFile(path, { encoding: "utf8" }) : "";
    return Number((/: ([0-9]+) takes? not saved/.exec(heading) ?? [0, 0])[1]) >= 2;
  }, null, { timeout: WAIT_MS, polling: 100 });
  await page.evaluate(() => new Promise((done) => FS.syncfs(false, done)));
  const again = await context.newPage();
  again.on("pageerror", (error) => errors.push(String(error)));
  await again.goto(base);
  const recovered = await waitForMessage(again, /recovered/);
  assert.match(recovered, /recovered [2-9] takes/, recovered);

  // F9 saves the shown take as a download.
  await again.focus("#canvas");
  const download = again.waitForEvent("download");
  await again.keyboard.press("F9");
  const saved = readFileSync(await (await download).path()).toString();
  assert.match(saved, /^# kestrel-lab: [0-9]+ frames/);
  assert.deepEqual(frameKeys(saved), frameKeys(await shownTake(again)));
  assert.deepEqual(errors, []);
  await context.close();
});
