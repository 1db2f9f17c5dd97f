// The browser check of the web build: serves build/web/bin on 127.0.0.1, opens it in headless
// Chromium and compares it with the desktop game started the same way (the first drag tutorial, whose
// board is the same on every start, at 540x960): the first board's colours at every tile centre, one
// drag that swaps two tiles (a move that does not solve it), and a reload that must bring the swapped
// board back from IndexedDB.
//   node --experimental-websocket tests/web/check.mjs BIN_DIR DESKTOP_VANTOR
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { gzipSync } from "node:zlib";
import { mkdtempSync, readFileSync, writeFileSync, statSync, rmSync, cpSync, existsSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchChromium } from "./cdp.mjs";
import { startServer, startProxy } from "./serving.mjs";
import { decodePng } from "./png.mjs";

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

// The desktop's menus in Traditional Chinese, as a zh-TW browser gets them: the title's picture once
// it has settled, where its texts with CJK characters are, and where the buttons of the menus the
// page check walks through are.
function desktopMenus() {
    const dir = join(work, "menus");
    const dump = (name) => `dump ${dir}-${name}.json`;
    const script = [`wait-screen TitleScreen 30`, `wait 8`, dump("title"), `screenshot ${dir}-title.png`, `tap-button OptionsButton`,
                    `wait 2`, dump("options"), `tap-button PrivacyPolicyButton`, `wait 2`, dump("privacy"), `quit`].join("\n") + "\n";
    const env = { ...process.env, LANG: "zh_TW.UTF-8" };
    for (const name of ["LANGUAGE", "LC_ALL", "LC_MESSAGES"]) delete env[name];
    const run = spawnSync(vantor, ["--headless", "--seed", String(seed), "--size", `${width}x${height}`, "--data-dir", dir,
                                   "--script", "-"], { input: script, encoding: "utf8", env });
    if (run.status !== 0) fail(`the desktop game failed (${run.status}): ${run.stderr}`);
    const dumps = Object.fromEntries(["title", "options", "privacy"].map((n) => [n, JSON.parse(readFileSync(`${dir}-${n}.json`, "utf8"))]));
    const button = (screen, name) => dumps[screen].buttons.find((b) => b.name === name) || fail(`no ${name} on the desktop's ${screen}`);
    const cjk = dumps.title.texts.filter((t) => /[\u2e80-\u9fff\uf900-\ufaff]/.test(t.text) && t.w > 4 && t.h > 4);
    if (!cjk.length) fail(`the desktop's zh-TW title shows no CJK text: ${dumps.title.texts.map((t) => t.text).join(" | ")}`);
    return { title: decodePng(readFileSync(`${dir}-title.png`)), cjk,
             options: button("title", "OptionsButton"), credits: button("options", "CreditsButton"),
             privacy: button("options", "PrivacyPolicyButton"), close: button("privacy", "CloseButton"),
             reset: button("options", "ResetButton"), fullScreen: button("options", "FullScreenOnButton") };
}

// How far a text's strokes are from the desktop's: the share of the ink (pixels unlike the text's
// background) in either picture with no ink within a pixel in the other. Two rasterisers anti-alias
// the same glyph a little differently and may place it a pixel apart; a box where a glyph should be
// misses most of its strokes.
function textDifference(picture, reference, t) {
    const x0 = Math.max(2, Math.floor(t.x)), x1 = Math.min(width - 2, Math.ceil(t.x + t.w));
    const y0 = Math.max(2, Math.floor(t.y)), y1 = Math.min(height - 2, Math.ceil(t.y + t.h));
    const ink = (image) => {
        const bg = image.pixel(x0, y0);
        return (x, y) => image.pixel(x, y).some((v, i) => Math.abs(v - bg[i]) > 64);
    };
    const inkOf = [ink(picture), ink(reference)];
    const near = (has, x, y) => {
        for (let dy = -1; dy <= 1; ++dy)
            for (let dx = -1; dx <= 1; ++dx)
                if (has(x + dx, y + dy)) return true;
        return false;
    };
    let inked = 0, alone = 0;
    for (let y = y0; y < y1; ++y)
        for (let x = x0; x < x1; ++x)
            for (const [a, b] of [[0, 1], [1, 0]])
                if (inkOf[a](x, y)) {
                    ++inked;
                    if (!near(inkOf[b], x, y)) ++alone;
                }
    return inked ? alone / inked : 1;
}

// Counts the frames the page draws: a frame in which the game made a WebGL draw call.
const frameCounter = `(() => {
    let frames = 0, last = -1;
    const count = () => { const t = document.timeline.currentTime; if (t !== last) { last = t; ++frames; } };
    for (const proto of [WebGLRenderingContext.prototype, self.WebGL2RenderingContext && WebGL2RenderingContext.prototype])
        for (const name of ["drawElements", "drawArrays", "clear"]) {
            if (!proto) continue;
            const real = proto[name];
            proto[name] = function (...args) { count(); return real.apply(this, args); };
        }
    window.vantorFramesDrawn = () => frames;
})();`;

// A Chinese player's page (a zh-TW browser): the CJK font comes while the loading screen's dots show,
// so the first screen with text has its glyphs (no boxes); the menus left alone draw no frames (the
// title its lit boards only); the full-screen switch takes effect on its own tap.
async function chineseMenus(url, menus) {
    const browser = await launchChromium({ width, height, lang: "zh-TW" });
    try {
        const page = await browser.openPage({ width, height });
        await page.send("Page.addScriptToEvaluateOnNewDocument", { source: frameCounter });
        await page.navigate(url);
        await page.waitFor("typeof Module !== 'undefined' && Module.calledRun", 30000, "the zh-TW page");
        const finished = Date.now();
        while (!page.console.some((l) => l.includes("LoadingWidget.finish"))) {
            if (Date.now() - finished > 30000) fail("the zh-TW page's loading screen did not finish");
            await sleep(50);
        }
        if (!page.console.some((l) => l.includes("text set zhHK"))) fail("a zh-TW browser did not get the Traditional Chinese texts");
        await sleep(8000); // the title settles, as the desktop's did
        const shot = decodePng(await page.screenshot());
        const differing = menus.cjk.map((t) => ({ t, share: textDifference(shot, menus.title, t) })).filter((d) => d.share > 0.12);
        if (differing.length) {
            writeFileSync(join(work, "zh-title.png"), await page.screenshot());
            fail(`the zh-TW title's CJK texts are not the desktop's: ${differing.map((d) => `"${d.t.text}" ${(100 * d.share).toFixed(0)} % of its pixels`).join(", ")} (screenshot: ${join(work, "zh-title.png")})`);
        }
        if (page.console.some((l) => l.includes("CJK text drawn before its font came"))) fail("the zh-TW page drew CJK text before its font came (boxes)");
        step(`zh-TW page: ${menus.cjk.length} CJK texts on the first screen drawn with their glyphs`);

        // Frames drawn a second on each menu left alone, after a second to settle.
        const rates = {};
        const still = async (name) => {
            await sleep(1000);
            const before = await page.evaluate("window.vantorFramesDrawn()");
            await sleep(2000);
            rates[name] = ((await page.evaluate("window.vantorFramesDrawn()")) - before) / 2;
        };
        const escape = async () => {
            for (const type of ["rawKeyDown", "keyUp"])
                await page.send("Input.dispatchKeyEvent", { type, key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
        };
        await still("title");
        await page.tap(menus.options.x, menus.options.y);
        await still("options");
        await page.tap(menus.credits.x, menus.credits.y);
        await still("credits");
        await escape(); // closes the credits and the options with them
        await sleep(1500);
        await page.tap(menus.options.x, menus.options.y);
        await sleep(1500);
        await page.tap(menus.privacy.x, menus.privacy.y);
        await still("privacy popup");
        await page.tap(menus.close.x, menus.close.y);
        await sleep(1000);
        await page.tap(menus.reset.x, menus.reset.y);
        await still("reset question");
        await escape();
        await sleep(1000);
        step("frames drawn a second, left alone: " + Object.entries(rates).map(([k, v]) => `${k} ${v}`).join(", "));
        const moving = Object.entries(rates).filter(([name, rate]) => rate > (name === "title" ? 25 : 1));
        if (moving.length) fail(`menus left alone keep drawing: ${moving.map(([k, v]) => `${k} ${v} frames a second`).join(", ")}`);
        // The title's boards light on the music's beats, 20 pictures a second: a title drawing far
        // fewer is waiting on a music clock that does not run.
        if (rates.title < 14) fail(`the title's boards hardly light: ${rates.title} frames a second, not about 20`);
        await page.tap(menus.fullScreen.x, menus.fullScreen.y);
        await page.waitFor("document.fullscreenElement !== null", 3000, "full screen after the switch's own tap");
        step("full screen on the switch's tap");
        return { console: page.console, rates };
    } finally {
        browser.close();
    }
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

// Every file answers a conditional request with 304, its gzip twin too.
async function checkConditionalRequests(url) {
    const get = (path, headers) => new Promise((resolve, reject) => {
        http.get(new URL(path, url), { headers }, (r) => { r.resume(); r.on("end", () => resolve(r)); }).on("error", reject);
    });
    for (const path of ["index.html", "index.js", "index.wasm", "index.data", "sw.js"]) {
        for (const encoding of ["gzip", "identity"]) {
            const first = await get(path, { "Accept-Encoding": encoding });
            const etag = first.headers.etag, modified = first.headers["last-modified"];
            if (first.statusCode !== 200 || !etag || !modified) fail(`${path} (${encoding}): ${first.statusCode}, ETag ${etag}, Last-Modified ${modified}`);
            for (const condition of [{ "If-None-Match": etag }, { "If-Modified-Since": modified }]) {
                const again = await get(path, { "Accept-Encoding": encoding, ...condition });
                if (again.statusCode !== 304) fail(`${path} (${encoding}) with ${Object.keys(condition)[0]}: ${again.statusCode}, not 304`);
            }
        }
    }
}

// A copy of the build as the next one would be after a change to the code alone: other bytes in
// index.wasm (a custom section, which the browser skips), so a new name for it and for nothing else.
function nextBuild() {
    const dir = join(work, "next-build");
    cpSync(binDir, dir, { recursive: true });
    const html = readFileSync(join(dir, "index.html"), "utf8");
    const files = JSON.parse((html.match(/var files = (\{.*\});/) || fail("index.html does not name its files"))[1]);
    const old = files["index.wasm"].v;
    const name = Buffer.from("vantor-next-build"), payload = Buffer.from(String(Date.now()));
    const body = Buffer.concat([Buffer.from([name.length]), name, payload]);
    if (body.length > 127) fail("the test's wasm section needs a longer size field");
    const wasm = Buffer.concat([readFileSync(join(dir, "index.wasm")), Buffer.from([0, body.length]), body]);
    writeFileSync(join(dir, "index.wasm"), wasm);
    writeFileSync(join(dir, "index.wasm.gz"), gzipSync(wasm, { level: 9 })); // as the build writes it
    const next = createHash("sha256").update(wasm).digest("hex").slice(0, 16);
    writeFileSync(join(dir, "index.html"), html.split(old).join(next));
    return { dir, old, next, wasmBytes: wasm.length, files };
}

const step = (text) => { if (process.env.VANTOR_WEB_VERBOSE) console.log("check:", text); };
// A phone-shaped page at three device pixels a point: the canvas fills it at full resolution, and the
// sound, held back by the browser until the player touches the page, starts with the first tap.
async function phone(browser, url) {
    const page = await browser.openPage({ width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
    // A phone browser's toolbar shrinks the visual viewport under a page whose layout keeps its height:
    // the page sees a visual viewport the test can shorten.
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: `(() => {
        const real = window.visualViewport, view = new EventTarget();
        let toolbar = 0;
        Object.defineProperty(view, "width", { get: () => real.width });
        Object.defineProperty(view, "height", { get: () => real.height - toolbar });
        real.addEventListener("resize", () => view.dispatchEvent(new Event("resize")));
        Object.defineProperty(window, "visualViewport", { get: () => view, configurable: true });
        window.vantorToolbar = (px) => { toolbar = px; view.dispatchEvent(new Event("resize")); };
    })();` });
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
    // The toolbar shows: the canvas shrinks to what is left, at full resolution.
    await page.evaluate("window.vantorToolbar(56)");
    await page.waitFor(`Module.canvas.width === 1170 && Module.canvas.height === 2364 && Module.canvas.getBoundingClientRect().bottom === 788`,
                       10000, "the canvas to fit above a 56-point toolbar").catch(async (e) => {
        fail(`${e.message}: it is ${await page.evaluate("Module.canvas.width + 'x' + Module.canvas.height + ', bottom ' + Module.canvas.getBoundingClientRect().bottom")}`);
    });
    await page.evaluate("window.vantorToolbar(0)");
    await page.waitFor("Module.canvas.height === 2532", 10000, "the canvas to grow back when the toolbar hides");
    // Turned on its side, the canvas follows the page.
    await page.send("Emulation.setDeviceMetricsOverride", { width: 844, height: 390, deviceScaleFactor: 3, mobile: true });
    await page.waitFor("Module.canvas.width === 2532 && Module.canvas.height === 1170", 10000, "the canvas to follow the page to landscape");
    const console_ = page.console;
    await page.close();
    return console_;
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

// Until the game has started a music track after the music archive came, in the page's console
// lines from `from` on.
async function musicPlaying(page, from, timeoutMs, what) {
    const start = Date.now();
    for (;;) {
        const lines = page.console.slice(from);
        const came = lines.findIndex((l) => l.includes("the music has come"));
        if (came >= 0 && lines.slice(came).some((l) => l.startsWith("[info] Playing music "))) return Date.now() - start;
        if (Date.now() - start > timeoutMs) fail(`${what}: no music played within ${timeoutMs} ms`);
        await sleep(100);
    }
}

// The music archive: asked for only once the page's first download has come whole (everything the
// first screen needed), then played.
async function music_(page, proxy) {
    const playingMs = await musicPlaying(page, 0, 30000, "music after the music archive came");
    const asked = proxy.log.find((e) => e.url.startsWith("/music.zip?v=")) || fail(`the music archive was not fetched: ${proxy.requests.join(", ")}`);
    const first = proxy.log.filter((e) => /^\/(index\.(js|wasm|data)\?v=|\?|$)/.test(e.url));
    const early = first.filter((e) => !e.done || e.after > asked.before);
    if (first.length < 4 || early.length) fail(`the music was asked for before the first download had come: ${early.map((e) => e.url).join(", ") || proxy.requests.join(", ")}`);
    if (asked.status !== 200) fail(`the music archive answered ${asked.status}`);
    return { beforeMusic: asked.before, bytes: asked.after - asked.before, playingMs };
}

async function main() {
    const reference = desktopReference();
    step("desktop reference ready");
    const { server, url } = await startServer(binDir);
    await checkConditionalRequests(url);
    const proxy = await startProxy(url);
    const servers = [server];
    const browser = await launchChromium({ width, height });
    try {
        const page = await browser.openPage({ width, height });
        const pageUrl = `${proxy.url}?level=${level}&seed=${seed}`;
        // The first visit over a 10 Mbit/s link.
        await page.send("Network.enable");
        await page.send("Network.emulateNetworkConditions", { offline: false, latency: 20, downloadThroughput: 10e6 / 8,
                                                               uploadThroughput: 10e6 / 8 });
        const started = Date.now();
        await page.navigate(pageUrl);
        await page.waitFor("typeof Module !== 'undefined' && Module.calledRun", 30000, "the game to start");
        const runningMs = Date.now() - started;
        await waitForPicture(page, reference.first, reference.tiles, 30000, "the first board");
        const firstBoardMs = Date.now() - started;
        const firstVisit = proxy.bytes;
        // The music comes after the first screen: asked for once the page's own files have all come,
        // and then it plays.
        const music = await music_(page, proxy);
        await page.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
        if (proxy.requests.some((r) => r.includes("/fonts/"))) fail(`an English page fetched the CJK font: ${proxy.requests.join(", ")}`);
        if (music.beforeMusic > 5.5e6) fail(`${(music.beforeMusic / 1e6).toFixed(2)} MB came over the wire before the first screen (goal: 5.5): ${proxy.requests.join(", ")}`);
        step(`first board after ${firstBoardMs} ms, ${firstVisit} bytes by then; ${music.beforeMusic} bytes before the music was asked for, ` +
             `the music ${music.bytes} bytes, playing ${music.playingMs} ms after the first board`);
        // The offline worker keeps the files from the browser's cache: nothing more comes.
        await page.waitFor("navigator.serviceWorker.controller !== null", 15000, "the service worker");
        await sleep(500);
        const installBytes = proxy.bytes - firstVisit;
        if (installBytes > 100e3) fail(`the service worker's install downloaded ${installBytes} bytes again: ${proxy.requests.join(", ")}`);
        // The save file's text is for debugging; the game's info lines are the console's log.
        const levels = page.consoleLevels;
        const saveText = levels.filter((l) => /^\s*"(Xp|SessionData|Version)"/.test(l.text) || l.text.includes("Loaded SaveFile JSON"));
        if (saveText.some((l) => l.type !== "debug")) fail(`the save file's text went to console.${saveText.find((l) => l.type !== "debug").type}`);
        const infoAsWarning = levels.filter((l) => l.text.startsWith("[info]") && l.type !== "log");
        if (infoAsWarning.length || !levels.some((l) => l.text.startsWith("[info]")))
            fail(`info lines are not console.log: ${infoAsWarning.slice(0, 3).map((l) => l.type + " " + l.text).join(" | ") || "none logged"}`);
        // A track asked for before the music came waits for it: no fault, so no warning.
        const missingClip = levels.filter((l) => l.text.includes("Missing audio clip"));
        if (missingClip.length) fail(`the page warned of a missing clip ${missingClip.length} times while its music was on its way`);
        const awaited = levels.filter((l) => l.text.includes("plays when the music has come")).length;
        step(`console: ${levels.filter((l) => l.type === "log").length} log, ${levels.filter((l) => l.type === "warning").length} warning, ` +
             `${levels.filter((l) => l.type === "debug").length} debug lines; ${awaited} tracks waited for the music`);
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
        // A return visit: the page asks whether it changed (304), the rest comes from the worker.
        proxy.reset();
        let lines = page.console.length;
        await page.reload();
        await waitForPicture(page, reference.swapped, reference.tiles, 30000, "the board after the reload");
        await musicPlaying(page, lines, 15000, "the kept music on a return visit");
        await sleep(500);
        const returnVisit = proxy.bytes;
        if (returnVisit > 100e3) fail(`a return visit downloaded ${returnVisit} bytes (goal: 100 KB): ${proxy.requests.join(", ")}`);
        step(`return visit: ${returnVisit} bytes: ${proxy.requests.join(", ")}`);
        // With a save to read, its whole text is logged: at debug level only.
        const saveLines = page.consoleLevels.filter((l) => l.text.includes("Loaded SaveFile JSON"));
        if (!saveLines.length || saveLines.some((l) => l.type !== "debug"))
            fail(`the save file's text: ${saveLines.map((l) => "console." + l.type).join(", ") || "not logged"}, not console.debug`);

        // A new build on the server replaces the kept one on the next visit; one whose code alone
        // changed downloads its code alone.
        const build = nextBuild();
        const nextServer = await startServer(build.dir);
        servers.push(nextServer.server);
        proxy.upstream = nextServer.url;
        proxy.reset();
        lines = page.console.length;
        await page.reload();
        const newWasm = `performance.getEntriesByType("resource").some((e) => e.name.endsWith("index.wasm?v=${build.next}"))`;
        await page.waitFor(newWasm, 30000, "the new build's code after the next visit");
        await waitForPicture(page, reference.swapped, reference.tiles, 30000, "the board of the new build");
        await page.waitFor(`navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL.includes("index.wasm=${build.next}")`,
                           15000, "the new build's worker");
        await musicPlaying(page, lines, 15000, "the kept music after a new build");
        await sleep(500);
        const newBuild = proxy.bytes;
        const downloaded = proxy.log.filter((e) => e.status === 200 && e.url.includes("?v="));
        if (downloaded.length !== 1 || !downloaded[0].url.includes(`index.wasm?v=${build.next}`))
            fail(`a build whose code alone changed downloaded ${downloaded.map((e) => e.url).join(", ") || "nothing named"}, not just its code`);
        step(`new build: ${newBuild} bytes: ${proxy.requests.join(", ")}`);
        // An installable app that plays offline: the manifest is accepted, and with the server gone the
        // service worker's copy brings the same board back.
        const manifest = await page.send("Page.getAppManifest");
        if (!manifest.url || manifest.errors.length)
            fail(`the manifest was not accepted: ${manifest.errors.map((e) => e.message).join("; ") || "none found"}`);
        const zh = await chineseMenus(url, desktopMenus());
        const chineseConsole = zh.console;
        await badAddresses(url);
        await proxy.close();
        for (const s of servers) await new Promise((resolve) => { s.once("exit", resolve); s.kill(); });
        step("server stopped");
        const before = await page.evaluate("performance.timeOrigin");
        await page.reload();
        // The reloaded page runs the newest build's code (until the reload has committed, the page
        // before it still answers and shows its board), then shows the board.
        await page.waitFor(`performance.timeOrigin !== ${before} && ${newWasm}`, 30000, "offline, the kept copy of the newest build's code");
        await waitForPicture(page, reference.swapped, reference.tiles, 30000, "the board offline, from the service worker");
        if (!page.console.some((l) => /CachedAverageScoresService\.init, #scores=[1-9]/.test(l)))
            fail("without a scores server the page did not use the shipped table of average scores");
        const errors = [...page.console, ...chineseConsole, ...(await phone(browser, proxy.url))].filter((line) => line.startsWith("exception") || line.startsWith("[error]"));
        if (errors.length) fail(`the page reported: ${errors.join(" | ")}`);
        const size = (name) => (statSync(join(binDir, name)).size / 1e6).toFixed(2) + " MB";
        console.log(`web check: over a 10 Mbit/s link the game ran ${runningMs} ms after the navigation, its first board was on screen at ${firstBoardMs} ms ` +
                    `after ${(firstVisit / 1e6).toFixed(2)} MB over the wire (the worker's install added ${installBytes} bytes); the first screen had ${(music.beforeMusic / 1e6).toFixed(2)} MB before the music was asked for (${(music.bytes / 1e6).toFixed(2)} MB, playing ${music.playingMs} ms after the first board); ` +
                    `a return visit took ${(returnVisit / 1e3).toFixed(1)} KB, ` +
                    `a build whose code alone changed ${(newBuild / 1e6).toFixed(2)} MB (its code) and replaced the old one; a finger's drag swapped ` +
                    `${a.name} and ${b.name}, the mouse's swapped them back and again, a reload kept that, and so did one with the server stopped; on a phone-shaped page the canvas has every device pixel, follows the page to landscape, and the first tap starts the sound; a zh-TW browser drew its first screen's CJK texts with their glyphs; frames drawn a second on menus left alone: ${Object.entries(zh.rates).map(([k, v]) => `${k} ${v}`).join(", ")}; the full-screen switch took effect on its own tap; wasm ${size("index.wasm")}, js ${size("index.js")}, ` +
                    `data ${size("index.data")}`);
    } finally {
        browser.close();
        for (const s of servers) s.kill();
        proxy.close();
    }
}

main().then(() => { rmSync(work, { recursive: true, force: true }); process.exit(0); },
            (error) => { console.error("web check failed: " + error.message); if (process.env.VANTOR_WEB_VERBOSE) console.error(error.stack); process.exit(1); });
