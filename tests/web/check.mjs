// The browser check of the web build: serves build/web/bin on 127.0.0.1, opens it in headless
// Chromium and compares it with the desktop game started the same way (the first drag tutorial, whose
// board is the same on every start, at 540x960): the first board's colours at every tile centre, one
// drag that swaps two tiles (a move that does not solve it), and a reload that must bring the swapped
// board back from IndexedDB.
//   node --experimental-websocket tests/web/check.mjs BIN_DIR DESKTOP_VANTOR
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, statSync, rmSync, cpSync, existsSync } from "node:fs";
import http from "node:http";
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

// Where the title's Options button and the options' full-screen switch are on the desktop.
function desktopButtons() {
    const dir = join(work, "buttons");
    const script = [`wait-screen TitleScreen 30`, `wait 8`, `dump ${dir}-title.json`, `tap-button OptionsButton`, `wait 2`,
                    `dump ${dir}-options.json`, `quit`].join("\n") + "\n";
    const run = spawnSync(vantor, ["--headless", "--seed", String(seed), "--size", `${width}x${height}`, "--data-dir", dir,
                                   "--script", "-"], { input: script, encoding: "utf8" });
    if (run.status !== 0) fail(`the desktop game failed (${run.status}): ${run.stderr}`);
    const find = (file, name) => JSON.parse(readFileSync(`${dir}-${file}.json`, "utf8")).buttons.find((b) => b.name === name) ||
                                 fail(`no ${name} on the desktop's ${file}`);
    return { options: find("title", "OptionsButton"), fullScreen: find("options", "FullScreenOnButton") };
}

// The full-screen switch takes effect on its own tap, not on the next one.
async function fullScreenOnItsTap(browser, url, buttons) {
    const page = await browser.openPage({ width, height });
    try {
        await page.navigate(url);
        await page.waitFor("typeof Module !== 'undefined' && Module.calledRun", 30000, "the title page");
        await sleep(9000); // the title's page fades in, as on the desktop
        await page.tap(buttons.options.x, buttons.options.y);
        await sleep(2000);
        await page.tap(buttons.fullScreen.x, buttons.fullScreen.y);
        await page.waitFor("document.fullscreenElement !== null", 3000, "full screen after the switch's own tap");
        step("full screen on the switch's tap");
    } finally {
        await page.close();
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

async function startServer(dir = binDir) {
    const server = spawn("python3", [join(here, "serve.py"), "--port", "0", dir], { stdio: ["ignore", "pipe", "inherit"] });
    const url = await new Promise((resolve, reject) => {
        server.stdout.once("data", (d) => resolve(String(d).trim()));
        server.once("exit", (code) => reject(new Error(`the server exited (${code})`)));
    });
    return { server, url };
}

// What crosses the wire, counted in front of the server as a network would see it (headers and
// bodies as sent, gzip and all), not by the page.
async function startProxy(upstream) {
    const proxy = { upstream, bytes: 0, requests: [] };
    const server = http.createServer((request, response) => {
        const target = new URL(request.url, proxy.upstream);
        const forward = http.request(target, { method: request.method, headers: request.headers }, (answer) => {
            let head = `HTTP/1.1 ${answer.statusCode}\r\n`;
            for (let i = 0; i < answer.rawHeaders.length; i += 2) head += `${answer.rawHeaders[i]}: ${answer.rawHeaders[i + 1]}\r\n`;
            proxy.bytes += head.length + 2;
            proxy.requests.push(`${answer.statusCode} ${request.url}`);
            response.writeHead(answer.statusCode, answer.rawHeaders);
            answer.on("data", (chunk) => { proxy.bytes += chunk.length; response.write(chunk); });
            answer.on("end", () => response.end());
        });
        forward.on("error", () => { response.writeHead(502); response.end(); });
        request.pipe(forward);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    proxy.url = `http://127.0.0.1:${server.address().port}/`;
    proxy.reset = () => { proxy.bytes = 0; proxy.requests = []; };
    proxy.close = () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(resolve); });
    return proxy;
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

// A copy of the build as the next one would be: other bytes in index.js, so another name for its files.
function nextBuild() {
    const dir = join(work, "next-build");
    cpSync(binDir, dir, { recursive: true });
    const html = readFileSync(join(dir, "index.html"), "utf8");
    const id = (html.match(/index\.js\?v=([0-9a-f]+)/) || fail("index.html does not name its build"))[1];
    const next = id.split("").reverse().join("");
    writeFileSync(join(dir, "index.html"), html.split(id).join(next));
    writeFileSync(join(dir, "index.js"), readFileSync(join(dir, "index.js"), "utf8") + `\nwindow.vantorBuild = "${next}";\n`);
    rmSync(join(dir, "index.js.gz"), { force: true });
    return { dir, id, next };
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
        await page.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
        if (proxy.requests.some((r) => r.includes("cjk.ttc"))) fail("an English page fetched the CJK font");
        if (firstVisit > 5.5e6) fail(`${(firstVisit / 1e6).toFixed(2)} MB came over the wire before the first board (goal: 5.5): ${proxy.requests.join(", ")}`);
        step(`first board after ${firstBoardMs} ms, ${firstVisit} bytes`);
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
        step(`console: ${levels.filter((l) => l.type === "log").length} log, ${levels.filter((l) => l.type === "warning").length} warning, ` +
             `${levels.filter((l) => l.type === "debug").length} debug lines`);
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
        await page.reload();
        await waitForPicture(page, reference.swapped, reference.tiles, 30000, "the board after the reload");
        await sleep(500);
        const returnVisit = proxy.bytes;
        if (returnVisit > 100e3) fail(`a return visit downloaded ${returnVisit} bytes (goal: 100 KB): ${proxy.requests.join(", ")}`);
        step(`return visit: ${returnVisit} bytes: ${proxy.requests.join(", ")}`);
        // With a save to read, its whole text is logged: at debug level only.
        const saveLines = page.consoleLevels.filter((l) => l.text.includes("Loaded SaveFile JSON"));
        if (!saveLines.length || saveLines.some((l) => l.type !== "debug"))
            fail(`the save file's text: ${saveLines.map((l) => "console." + l.type).join(", ") || "not logged"}, not console.debug`);

        // A new build on the server replaces the kept one on the next visit.
        const build = nextBuild();
        const nextServer = await startServer(build.dir);
        servers.push(nextServer.server);
        proxy.upstream = nextServer.url;
        proxy.reset();
        await page.reload();
        await page.waitFor(`window.vantorBuild === "${build.next}"`, 30000, "the new build after the next visit");
        await waitForPicture(page, reference.swapped, reference.tiles, 30000, "the board of the new build");
        const newBuild = proxy.bytes;
        if (!proxy.requests.some((r) => r.startsWith("200 ") && r.includes(`index.js?v=${build.next}`)))
            fail(`the new build's script did not come from the server: ${proxy.requests.join(", ")}`);
        await page.waitFor(`navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL.endsWith("build=${build.next}")`,
                           15000, "the new build's worker");
        step(`new build: ${newBuild} bytes`);
        // An installable app that plays offline: the manifest is accepted, and with the server gone the
        // service worker's copy brings the same board back.
        const manifest = await page.send("Page.getAppManifest");
        if (!manifest.url || manifest.errors.length)
            fail(`the manifest was not accepted: ${manifest.errors.map((e) => e.message).join("; ") || "none found"}`);
        const chineseConsole = await chinese(url);
        await badAddresses(url);
        await fullScreenOnItsTap(browser, url, desktopButtons());
        await proxy.close();
        for (const s of servers) await new Promise((resolve) => { s.once("exit", resolve); s.kill(); });
        step("server stopped");
        await page.reload();
        await waitForPicture(page, reference.swapped, reference.tiles, 30000, "the board offline, from the service worker");
        if (await page.evaluate("window.vantorBuild") !== build.next) fail("offline, the kept copy is not the newest build");
        if (!page.console.some((l) => /CachedAverageScoresService\.init, #scores=[1-9]/.test(l)))
            fail("without a scores server the page did not use the shipped table of average scores");
        const errors = [...page.console, ...chineseConsole, ...(await phone(browser, proxy.url))].filter((line) => line.startsWith("exception") || line.startsWith("[error]"));
        if (errors.length) fail(`the page reported: ${errors.join(" | ")}`);
        const size = (name) => (statSync(join(binDir, name)).size / 1e6).toFixed(2) + " MB";
        console.log(`web check: over a 10 Mbit/s link the game ran ${runningMs} ms after the navigation, its first board was on screen at ${firstBoardMs} ms ` +
                    `after ${(firstVisit / 1e6).toFixed(2)} MB over the wire (the worker's install added ${installBytes} bytes); a return visit took ${(returnVisit / 1e3).toFixed(1)} KB, ` +
                    `a new build ${(newBuild / 1e6).toFixed(2)} MB and replaced the old one; a finger's drag swapped ` +
                    `${a.name} and ${b.name}, the mouse's swapped them back and again, a reload kept that, and so did one with the server stopped; on a phone-shaped page the canvas has every device pixel, follows the page to landscape, and the first tap starts the sound; a zh-TW browser fetched the CJK font; the full-screen switch took effect on its own tap; wasm ${size("index.wasm")}, js ${size("index.js")}, ` +
                    `data ${size("index.data")}`);
    } finally {
        browser.close();
        for (const s of servers) s.kill();
        proxy.close();
    }
}

main().then(() => { rmSync(work, { recursive: true, force: true }); process.exit(0); },
            (error) => { console.error("web check failed: " + error.message); if (process.env.VANTOR_WEB_VERBOSE) console.error(error.stack); process.exit(1); });
