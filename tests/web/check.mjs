// The browser check of the web build: serves build/web/bin on 127.0.0.1, opens it in headless
// Chromium and compares it with the desktop game started the same way (the first drag tutorial, whose
// board is the same on every start, at 540x960): the first board's colours at every tile centre, one
// drag that swaps two tiles (a move that does not solve it), and a reload that must bring the swapped
// board back from IndexedDB.
//   node --experimental-websocket tests/web/check.mjs BIN_DIR DESKTOP_VANTOR
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, statSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./cdp.mjs";
import { decodePng } from "./png.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const [binDir, vantor] = process.argv.slice(2);
if (!binDir || !vantor) {
    console.error("usage: check.mjs BIN_DIR DESKTOP_VANTOR");
    process.exit(2);
}
const width = 540, height = 960, level = "tut_drag_1", seed = 1;
const tolerance = 12; // per channel: two rasterisers, the same colours
const work = mkdtempSync(join(tmpdir(), "vantor-web-check-"));
const fail = (message) => { throw new Error(message); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The desktop's picture and tile positions before and after the same drag.
function desktopReference() {
    const first = join(work, "desktop0");
    const probe = spawnSync(vantor, ["--headless", "--level", level, "--seed", String(seed), "--size", `${width}x${height}`,
                                     "--data-dir", join(work, "probe"), "--script", "-"],
                            { input: `wait-ready 20\ndump ${first}.json\nquit\n`, encoding: "utf8" });
    if (probe.status !== 0) fail(`the desktop game failed (${probe.status}): ${probe.stderr}`);
    const before = JSON.parse(readFileSync(`${first}.json`, "utf8"));
    const movable = before.tiles.filter((t) => !t.locked);
    // Two tiles whose swap leaves the board unsolved, so the level stays on screen for the reload.
    const pairs = movable.flatMap((a) => movable.filter((b) => b !== a).map((b) => [a, b]));
    const [a, b] = pairs.find(([a, b]) => !(a.currentIndex === b.solvedIndex && b.currentIndex === a.solvedIndex)) ||
                   fail("no two movable tiles on the desktop board");
    const script = [`wait-ready 20`, `screenshot ${first}.png`, `drag ${a.x} ${a.y} ${b.x} ${b.y} 0.3`, `frames 90`,
                    `dump ${work}/desktop1.json`, `screenshot ${work}/desktop1.png`, `quit`].join("\n") + "\n";
    const run = spawnSync(vantor, ["--headless", "--level", level, "--seed", String(seed), "--size", `${width}x${height}`,
                                   "--data-dir", join(work, "desktop"), "--script", "-"], { input: script, encoding: "utf8" });
    if (run.status !== 0) fail(`the desktop game failed (${run.status}): ${run.stderr}`);
    const after = JSON.parse(readFileSync(join(work, "desktop1.json"), "utf8"));
    if (after.moves !== before.moves + 1) fail(`the desktop drag made ${after.moves - before.moves} moves, not 1`);
    if (after.screen !== "GameScreen") fail(`the desktop drag left the ${after.screen}, not the board`);
    return { tiles: before.tiles, a, b,
             first: decodePng(readFileSync(`${first}.png`)), swapped: decodePng(readFileSync(join(work, "desktop1.png"))) };
}

function differences(picture, reference, points) {
    const out = [];
    for (const p of points) {
        const got = picture.pixel(p.x, p.y), want = reference.pixel(p.x, p.y);
        if (got.some((v, i) => Math.abs(v - want[i]) > tolerance)) out.push(`${p.name} at ${p.x},${p.y}: ${got} instead of ${want}`);
    }
    return out;
}

// Screenshots until the points match the reference; returns the milliseconds it took.
async function waitForPicture(page, reference, points, timeoutMs, what) {
    const start = Date.now();
    let last = [];
    while (Date.now() - start < timeoutMs) {
        let shot;
        try { shot = await page.screenshot(); } catch { await sleep(100); continue; } // still navigating
        last = differences(decodePng(shot), reference, points);
        if (last.length === 0) return Date.now() - start;
        await sleep(100);
    }
    writeFileSync(join(work, "web-failed.png"), await page.screenshot());
    fail(`${what}: after ${timeoutMs} ms ${last.length} tile centres differ from the desktop's, e.g. ${last[0]}` +
         ` (screenshot: ${join(work, "web-failed.png")})`);
}

async function startServer() {
    const server = spawn("python3", [join(here, "serve.py"), "--port", "0", binDir], { stdio: ["ignore", "pipe", "inherit"] });
    const url = await new Promise((resolve, reject) => {
        server.stdout.once("data", (d) => resolve(String(d).trim()));
        server.once("exit", (code) => reject(new Error(`the server exited (${code})`)));
    });
    return { server, url };
}

const step = (text) => { if (process.env.VANTOR_WEB_VERBOSE) console.log("check:", text); };
// A phone-shaped page at three device pixels a point: the canvas fills it at full resolution, and the
// sound, held back by the browser until the player touches the page, starts with the first tap.
async function phone(browser, url) {
    const page = await browser.openPage({ width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
    await page.navigate(url);
    await page.waitFor("typeof Module !== 'undefined' && Module.calledRun", 30000, "the game on the phone page");
    const size = await page.waitFor(`Module.canvas.width === 1170 && Module.canvas.height === 2532 && "ok"`, 10000,
                                    "a 1170x2532 canvas on a 390x844 page at 3 pixels a point").catch(async (e) => {
        fail(`${e.message}: it is ${await page.evaluate("Module.canvas.width + 'x' + Module.canvas.height")}`);
    });
    const audio = "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state";
    await page.waitFor(audio, 10000, "the sound device");
    const before = await page.evaluate(audio);
    if (before === "running") fail("the sound ran before any tap (the browser should hold it back)");
    await page.tap(195, 422);
    await page.waitFor(`${audio} === "running"`, 5000, "the sound after the first tap");
    step(`phone page: canvas ${size && "1170x2532"}, sound ${before} before the tap, running after it`);
    // Turned on its side, the canvas follows the page.
    await page.send("Emulation.setDeviceMetricsOverride", { width: 844, height: 390, deviceScaleFactor: 3, mobile: true });
    await page.waitFor("Module.canvas.width === 2532 && Module.canvas.height === 1170", 10000, "the canvas to follow the page to landscape");
    const console_ = page.console;
    await page.close();
    return console_;
}

// A Chinese player's page: the CJK font is fetched beside the page and the texts drawn with it.
async function chinese(url) {
    const browser = await launchChromium({ width, height, lang: "zh-TW" });
    try {
        const page = await browser.openPage({ width, height });
        await page.navigate(url);
        await page.waitFor(`performance.getEntriesByType("resource").some((e) => e.name.endsWith("/fonts/cjk.ttc"))`, 30000,
                           "the CJK font to be fetched for a zh-TW browser");
        if (!page.console.some((l) => l.includes("text set zhHK"))) fail("a zh-TW browser did not get the Traditional Chinese texts");
        step("zh-TW page: the CJK font was fetched");
        return page.console;
    } finally {
        browser.close();
    }
}

// Addresses the game cannot use: the page says so and the game starts all the same.
async function badAddresses(url) {
    const browser = await launchChromium({ width, height });
    try {
        for (const [query, said] of [["?foo=1", "--foo"], ["?help", "?help"]]) {
            const page = await browser.openPage({ width, height });
            await page.navigate(url + query);
            await page.waitFor(`(document.getElementById("notice") || {}).textContent?.includes(${JSON.stringify(said)})`, 30000,
                               `a notice on the page for ${query}`);
            await page.waitFor(`typeof Module !== "undefined" && Module.calledRun`, 30000, `the game to start after ${query}`);
            await sleep(3000);
            if (!page.console.some((l) => l.includes("Player session ready=true"))) fail(`the game did not start after ${query}`);
            await page.close();
        }
        step("addresses the game cannot read are said on the page, and the game starts without them");
    } finally {
        browser.close();
    }
}

async function main() {
    const reference = desktopReference();
    step("desktop reference ready");
    const { server, url } = await startServer();
    const browser = await launchChromium({ width, height });
    try {
        const page = await browser.openPage({ width, height });
        const pageUrl = `${url}?level=${level}&seed=${seed}`;
        const started = Date.now();
        await page.navigate(pageUrl);
        await page.waitFor("typeof Module !== 'undefined' && Module.calledRun", 30000, "the game to start");
        const runningMs = Date.now() - started;
        await waitForPicture(page, reference.first, reference.tiles, 30000, "the first board");
        const firstBoardMs = Date.now() - started;
        // What came over the wire before the first board; the CJK font is not part of it.
        const loaded = await page.evaluate(`[...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")]
            .map((e) => ({ name: e.name.split("/").pop().split("?")[0], bytes: e.transferSize }))`);
        const downloadMb = loaded.reduce((sum, e) => sum + e.bytes, 0) / 1e6;
        if (loaded.some((e) => e.name === "cjk.ttc")) fail("an English page fetched the CJK font");
        if (downloadMb > 8) fail(`${downloadMb.toFixed(1)} MB came over the wire before the first board (goal: under 8)`);
        step(`first board after ${firstBoardMs} ms`);
        // The board takes input once its entry has finished; the desktop waited for that too.
        await page.waitFor("Module.vantorPersist && !Module.vantorPersist.busy", 10000, "the first save");
        await sleep(1000);
        const savesBefore = await page.evaluate("Module.vantorPersist.done");
        const { a, b } = reference;
        // A finger swaps the tiles, the mouse swaps them back and again: both reach the board.
        await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
        await page.touchDrag(a.x, a.y, b.x, b.y, 300);
        await waitForPicture(page, reference.swapped, [a, b], 10000, "the tiles swapped by a finger");
        await sleep(500);
        await page.drag(a.x, a.y, b.x, b.y, 300);
        await waitForPicture(page, reference.first, [a, b], 10000, "the tiles swapped back by the mouse");
        await sleep(500);
        await page.drag(a.x, a.y, b.x, b.y, 300);
        await waitForPicture(page, reference.swapped, [a, b], 10000, "the tiles swapped again by the mouse");
        step("tiles swapped");
        await page.waitFor(`Module.vantorPersist.done > ${savesBefore} && !Module.vantorPersist.busy`, 10000,
                           "the move's save in IndexedDB");
        const files = await page.evaluate(`new Promise((resolve, reject) => {
            const open = indexedDB.open("/save");
            open.onerror = () => reject(open.error);
            open.onsuccess = () => {
                const keys = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").getAllKeys();
                keys.onsuccess = () => resolve(keys.result);
            };
        })`);
        if (!files.some((k) => k.startsWith("/save/SaveFiles/"))) fail(`no save file in IndexedDB: ${files.join(", ")}`);
        step("saved: " + files.join(" "));
        await page.reload();
        await waitForPicture(page, reference.swapped, reference.tiles, 30000, "the board after the reload");
        // An installable app that plays offline: the manifest is accepted, and with the server gone the
        // service worker's copy brings the same board back.
        const manifest = await page.send("Page.getAppManifest");
        if (!manifest.url || manifest.errors.length)
            fail(`the manifest was not accepted: ${manifest.errors.map((e) => e.message).join("; ") || "none found"}`);
        const chineseConsole = await chinese(url);
        await badAddresses(url);
        await page.waitFor("navigator.serviceWorker.controller !== null", 15000, "the service worker");
        await new Promise((resolve) => { server.once("exit", resolve); server.kill(); });
        step("server stopped");
        await page.reload();
        await waitForPicture(page, reference.swapped, reference.tiles, 30000, "the board offline, from the service worker");
        if (!page.console.some((l) => /CachedAverageScoresService\.init, #scores=[1-9]/.test(l)))
            fail("without a scores server the page did not use the shipped table of average scores");
        const errors = [...page.console, ...chineseConsole, ...(await phone(browser, url))].filter((line) => line.startsWith("exception") || line.startsWith("[error]"));
        if (errors.length) fail(`the page reported: ${errors.join(" | ")}`);
        const size = (name) => (statSync(join(binDir, name)).size / 1e6).toFixed(2) + " MB";
        console.log(`web check: the game ran ${runningMs} ms after the navigation, its first board was on screen at ${firstBoardMs} ms after ${downloadMb.toFixed(2)} MB over the wire; a finger's drag swapped ` +
                    `${a.name} and ${b.name}, the mouse's swapped them back and again, a reload kept that, and so did one with the server stopped; on a phone-shaped page the canvas has every device pixel, follows the page to landscape, and the first tap starts the sound; a zh-TW browser fetched the CJK font; wasm ${size("index.wasm")}, js ${size("index.js")}, ` +
                    `data ${size("index.data")}`);
    } finally {
        browser.close();
        server.kill();
    }
}

main().then(() => { rmSync(work, { recursive: true, force: true }); process.exit(0); },
            (error) => { console.error("web check failed: " + error.message); if (process.env.VANTOR_WEB_VERBOSE) console.error(error.stack); process.exit(1); });
