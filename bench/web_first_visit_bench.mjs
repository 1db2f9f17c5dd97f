// What a player's first visit to the page downloads before the title, and how long it takes, over a
// 10 Mbit/s link (20 ms latency), for browsers in the given languages. Bytes are counted by a proxy in
// front of the server (headers and bodies as sent, gzip and all), as the page check counts them; the
// time runs from the navigation to the loading screen's end. Every run has a fresh browser profile
// (nothing cached, no service worker). Medians over the runs; one build or several side by side
// (runs taken in turn).
//   node --experimental-websocket bench/web_first_visit_bench.mjs [--runs 3] [--langs zh-TW,ja,en-US] BIN_DIR [BIN_DIR...]
import { launchChromium } from "../tests/web/cdp.mjs";
import { startServer, startProxy } from "../tests/web/serving.mjs";

const args = process.argv.slice(2);
let runs = 3, langs = ["zh-TW", "ja", "en-US"];
const dirs = [];
for (let i = 0; i < args.length; ++i) {
    if (args[i] === "--runs") runs = Number(args[++i]);
    else if (args[i] === "--langs") langs = args[++i].split(",");
    else dirs.push(args[i]);
}
if (!dirs.length || !(runs > 0)) {
    console.error("usage: web_first_visit_bench.mjs [--runs N] [--langs zh-TW,ja] BIN_DIR [BIN_DIR...]");
    process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (values) => { const s = [...values].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };

async function firstVisit(proxy, lang) {
    const browser = await launchChromium({ width: 540, height: 960, lang });
    try {
        const page = await browser.openPage({ width: 540, height: 960 });
        await page.send("Network.enable");
        await page.send("Network.emulateNetworkConditions", { offline: false, latency: 20, downloadThroughput: 10e6 / 8,
                                                               uploadThroughput: 10e6 / 8 });
        const started = Date.now();
        await page.navigate(proxy.url);
        while (!page.console.some((l) => l.includes("LoadingWidget.finish"))) {
            if (Date.now() - started > 60000) throw new Error(`the ${lang} page's loading screen did not finish in 60 s`);
            await sleep(20);
        }
        return { ms: Date.now() - started, bytes: proxy.bytes, requests: proxy.requests.slice() };
    } finally {
        browser.close();
    }
}

const results = dirs.map(() => Object.fromEntries(langs.map((l) => [l, { ms: [], bytes: [], requests: [] }])));
for (let run = 0; run < runs; ++run)
    for (const [d, dir] of dirs.entries()) {
        const { server, url } = await startServer(dir);
        const proxy = await startProxy(url);
        try {
            for (const lang of langs) {
                proxy.reset();
                const visit = await firstVisit(proxy, lang);
                const r = results[d][lang];
                r.ms.push(visit.ms);
                r.bytes.push(visit.bytes);
                r.requests = visit.requests;
            }
        } finally {
            await proxy.close();
            server.kill();
        }
    }
for (const [d, dir] of dirs.entries())
    for (const lang of langs) {
        const r = results[d][lang];
        console.log(`${dir} ${lang}: title after ${(median(r.ms) / 1000).toFixed(2)} s (runs ${r.ms.join(", ")} ms), ` +
                    `${(median(r.bytes) / 1e6).toFixed(2)} MB over the wire by then; requests: ${r.requests.join(", ")}`);
    }
