// Offline play, and a return visit that downloads next to nothing. The page registers this worker as
// sw.js?build=ID once it has loaded; ID names the build's files (index.js?v=ID and the rest), whose
// bytes never change under that name:
// - install keeps the build's files. The page fetched them moments ago, so the browser's cache answers
//   (the server confirms with a 304), nothing is downloaded twice;
// - a build's files come from the kept copy; the page itself is asked of the server every time (a 304
//   when nothing changed), so a new build is found on the next visit, and its new names miss the
//   kept copy and come from the server;
// - the new build's worker keeps its own files and drops the older builds' copies.
const BUILD = new URL(self.location.href).searchParams.get("build") || "dev";
const CACHE = "vantor-" + BUILD;
const SHARED = "vantor-shared"; // files whose name carries no build (icons, the CJK font)
const VERSIONED = ["index.js", "index.wasm", "index.data"];
const PAGE = ["./", "manifest.webmanifest", "icons/vantor-192.png", "icons/vantor-512.png", "icons/vantor.svg"];

function keyOf(url) {
    // The page's query only passes options to the game: one kept page for every query.
    const key = new URL(url);
    if (!key.searchParams.has("v")) key.search = "";
    if (key.pathname.endsWith("/index.html")) key.pathname = key.pathname.slice(0, -"index.html".length);
    return key.href;
}

self.addEventListener("install", (event) => {
    const scope = self.registration.scope;
    const build = VERSIONED.map((f) => new URL(f + "?v=" + BUILD, scope).href);
    const page = PAGE.map((f) => new URL(f, scope).href);
    event.waitUntil(Promise.all([
        caches.open(CACHE).then((cache) => cache.addAll(build)),
        caches.open(SHARED).then((cache) => Promise.all(page.map((url) =>
            fetch(url).then((response) => response.ok && cache.put(keyOf(url), response)).catch(() => {})))),
    ]).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((n) => n !== CACHE && n !== SHARED).map((n) => caches.delete(n))))
        .then(() => self.clients.claim()));
});

// A build's file: the kept copy, else the server's (kept for next time).
function fromBuild(request) {
    const key = keyOf(request.url);
    return caches.match(key).then((kept) => kept || fetch(request).then((response) => {
        if (response.ok) {
            const copy = response.clone();
            const build = new URL(request.url).searchParams.get("v");
            caches.open(build === BUILD ? CACHE : "vantor-" + build).then((cache) => cache.put(key, copy));
        }
        return response;
    }));
}

// Anything else: the server's answer (a 304 confirms the browser's copy); the kept one without a
// server, or when the server is slow to answer the page: the game starts, and the answer, once it
// comes, is kept for the next visit.
function fromServer(request, event) {
    const key = keyOf(request.url);
    const asked = fetch(request).then((response) => {
        if (response.ok) {
            const copy = response.clone();
            event.waitUntil(caches.open(SHARED).then((cache) => cache.put(key, copy)));
        }
        return response;
    });
    const kept = () => caches.match(key).then((copy) => copy || asked);
    if (request.mode !== "navigate") return asked.catch(() => caches.match(key).then((copy) => copy || Response.error()));
    event.waitUntil(asked.catch(() => {}));
    const slow = new Promise((resolve) => setTimeout(resolve, 4000)).then(kept);
    return Promise.race([asked, slow]).catch(kept).then((answer) => answer || Response.error());
}

// The CJK font is large and the same in every build: the kept copy, confirmed with the server
// afterwards by its validators (a 304 costs a few hundred bytes), replaced only when it changed.
function keptThenChecked(request, event) {
    const key = keyOf(request.url);
    return caches.match(key).then((kept) => {
        if (!kept) return fromServer(request, event);
        const headers = {};
        if (kept.headers.get("ETag")) headers["If-None-Match"] = kept.headers.get("ETag");
        if (kept.headers.get("Last-Modified")) headers["If-Modified-Since"] = kept.headers.get("Last-Modified");
        event.waitUntil(fetch(request.url, { headers, cache: "no-store" }).then((response) => {
            if (response.status === 200) return caches.open(SHARED).then((cache) => cache.put(key, response));
        }).catch(() => {}));
        return kept;
    });
}

self.addEventListener("fetch", (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== "GET" || url.origin !== self.location.origin) return;
    if (url.searchParams.has("v")) event.respondWith(fromBuild(request));
    else if (url.pathname.endsWith(".ttc") || url.pathname.endsWith(".ttf")) event.respondWith(keptThenChecked(request, event));
    else event.respondWith(fromServer(request, event));
});
