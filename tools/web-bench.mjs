// The page's figures (make web-bench): the sizes of what a browser
// downloads, raw and gzipped; the time from the request to the first frame
// with a cold cache; the frames per second and the processor time per
// frame of all the browser's processes with the game playing a take at
// 1920x1080; and the length of a take's link by its frames.
//
// usage: node tools/web-bench.mjs PAGE_DIR [SECONDS]
// (playwright-core from tests/web/node_modules; chromium on the PATH or in
// KESTREL_CHROMIUM)
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { deflateRawSync, gzipSync } from "node:zlib";
import { servePage } from "./serve-web.mjs";

const here = new URL(".", import.meta.url).pathname;
const require = createRequire(join(here, "../tests/web/package.json"));
const { chromium } = require("playwright-core");

const pageDir = resolve(process.argv[2] ?? "build/web");
const seconds = Number(process.argv[3] ?? 10);
const LOADS = 5;
const ticks = Number(execFileSync("getconf", ["CLK_TCK"]).toString());

// Play of a person: runs of 5 to 60 frames of a few keys at a time, from a
// fixed seed.
function playedTake(frames) {
  let seed = 12345;
  const next = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  const choices = ["-", "RIGHT", "LEFT", "X", "X RIGHT", "X LEFT", "UP", "DOWN"];
  let text = "";
  for (let done = 0; done < frames;) {
    const count = Math.min(frames - done, 5 + next(56));
    text += `${count} ${choices[next(choices.length)]}\n`;
    done += count;
  }
  return text;
}

function kib(bytes) {
  return `${(bytes / 1024).toFixed(0)} KiB`;
}

function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) {
      continue;
    }
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  const all = [];
  const visit = (pid) => { all.push(pid); (children.get(pid) ?? []).forEach(visit); };
  visit(root);
  return all;
}

function cpuSeconds(pids) {
  let sum = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      sum += Number(fields[11]) + Number(fields[12]);
    } catch {
      // ended
    }
  }
  return sum / ticks;
}

async function launch() {
  return chromium.launch({
    executablePath: process.env.KESTREL_CHROMIUM ||
      execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}

console.log("What a browser downloads:");
for (const file of ["kestrel.wasm", "kestrel.js", "kestrel-lab.wasm", "kestrel-lab.js", "bgm.mp3"]) {
  const bytes = readFileSync(join(pageDir, file));
  console.log(`  ${file.padEnd(18)} ${kib(bytes.length).padStart(9)} raw, ` +
    `${kib(gzipSync(bytes, { level: 9 }).length).padStart(8)} gzipped`);
}

const server = await servePage(pageDir, 0);
const base = `http://127.0.0.1:${server.address().port}/`;

// Each load in a new browser, whose profile (and cache) is new.
const loads = [];
for (let i = 0; i < LOADS; ++i) {
  const browser = await launch();
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.addInitScript(() => {
    const look = () => {
      if (window.kestrelPage?.ready && Module._kestrel_frames() >= 1) {
        window.firstFrameAt = performance.now();
      } else {
        requestAnimationFrame(look);
      }
    };
    requestAnimationFrame(look);
  });
  await page.goto(base);
  await page.waitForFunction(() => window.firstFrameAt !== undefined, null, { timeout: 60000 });
  loads.push(await page.evaluate(() => window.firstFrameAt));
  await browser.close();
}
loads.sort((a, b) => a - b);
console.log(`From the request to the first frame, cold cache, ${LOADS} loads: median ` +
  `${loads[LOADS >> 1].toFixed(0)} ms (${loads[0].toFixed(0)} to ${loads[LOADS - 1].toFixed(0)})`);

const browser = await launch();
const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
const take = deflateRawSync(Buffer.from(playedTake(60 * (seconds + 10)))).toString("base64url");
await page.goto(base + "#take=" + take);
await page.waitForFunction(() => window.kestrelPage?.ready && Module._kestrel_frames() >= 120,
  null, { timeout: 60000 });
// The browser's processes: everything this one started.
const pids = processTree(process.pid).filter((pid) => pid !== process.pid);
const framesBefore = await page.evaluate(() => Module._kestrel_frames());
const cpuBefore = cpuSeconds(pids);
const start = process.hrtime.bigint();
await page.waitForTimeout(seconds * 1000);
const frames = (await page.evaluate(() => Module._kestrel_frames())) - framesBefore;
const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
const cpu = cpuSeconds(pids) - cpuBefore;
console.log(`The game playing a take at 1920x1080 for ${seconds} s: ` +
  `${(frames / elapsed).toFixed(1)} frames a second, ` +
  `${(cpu * 1000 / frames).toFixed(2)} ms of processor time a frame (${pids.length} processes)`);
await browser.close();
server.close();

console.log("A take's link (the page's address not counted):");
for (const frames of [1000, 10000, 100000, 1000000]) {
  const played = deflateRawSync(Buffer.from(playedTake(frames))).toString("base64url").length + 6;
  // Each frame's keys drawn at random: what compresses worst.
  let everyFrame = "";
  let seed = 99;
  const keys = ["-", "RIGHT", "LEFT", "X", "X RIGHT", "X LEFT", "UP", "DOWN"];
  for (let i = 0; i < frames; ++i) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    everyFrame += `${keys[(seed >> 16) % keys.length]}\n`;
  }
  const worst = deflateRawSync(Buffer.from(everyFrame)).toString("base64url").length + 6;
  console.log(`  ${String(frames).padStart(7)} frames: ${String(played).padStart(7)} characters as ` +
    `played, ${String(worst).padStart(7)} with new keys at random every frame`);
}
