// Offline play, and a return visit that downloads next to nothing. The page registers this worker as
// sw.js?index.js=HASH&index.wasm=HASH&... once it has loaded: each of the build's files is named by the
// hash of its own bytes (index.wasm?v=HASH), which never change under that name.
// - install keeps the files the page has fetched already, from the browser's cache only: nothing is
//   downloaded twice, and a file the page fetches later (the music, the CJK font) is kept when it comes;
// - a named file comes from the kept copy; the page itself is asked of the server every time (a 304
//   when nothing changed), so a new build is found on the next visit. Its files that changed have new
//   names, which miss the kept copy and come from the server; the others are still kept;
// - the new build's worker drops the copies of files no longer in its build.
const FILES = "vantor-files";
const SHARED = "vantor-shared"; // the page and what has no hash in its name (icons)
const PAGE = ["./", "manifest.webmanifest", "icons/vantor-192.png", "icons/vantor-512.png", "icons/vantor.svg"];
// This build's files: name → hash.
const BUILD = new Map([...new URL(self.location.href).searchParams].filter(([name]) => name !== "dev"));

function keyOf(url) {
    // The page's query only passes options to the game: one kept page for every query.
    const key = new URL(url);
    if (!key.searchParams.has("v")) key.search = "";
    if (key.pathname.endsWith("/index.html")) key.pathname = key.pathname.slice(0, -"index.html".length);
    return key.href;
}

// The file's name within the page's folder (fonts/cjk.ttf), and whether this build has it by that hash.
function inBuild(url) {
    const u = new URL(url);
    const name = u.pathname.slice(new URL(self.registration.scope).pathname.length);
    return BUILD.get(name) === u.searchParams.get("v");
}

self.addEventListener("install", (event) => {
    const scope = self.registration.scope;
    const named = [...BUILD].map(([name, hash]) => new URL(name + "?v=" + hash, scope).href);
    const page = PAGE.map((f) => new URL(f, scope).href);
    // What the browser kept of the page's own downloads; the rest comes through the fetch handler.
    const cached = (url) => fetch(url, { cache: "only-if-cached", mode: "same-origin" }).catch(() => null);
    event.waitUntil(Promise.all([
        caches.open(FILES).then((cache) => Promise.all(named.map((url) => cache.match(url).then((kept) => kept ||
            cached(url).then((response) => response && response.ok && cache.put(url, response)))))),
        caches.open(SHARED).then((cache) => Promise.all(page.map((url) =>
            fetch(url).then((response) => response.ok && cache.put(keyOf(url), response)).catch(() => {})))),
    ]).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((n) => n !== FILES && n !== SHARED).map((n) => caches.delete(n))))
        .then(() => BUILD.size && caches.open(FILES).then((cache) => cache.keys().then((keys) =>
            Promise.all(keys.filter((request) => !inBuild(request.url)).map((request) => cache.delete(request))))))
        .then(() => self.clients.claim()));
});

// A named file: the kept copy, else the server's (kept for next time).
function named(request, event) {
    const key = keyOf(request.url);
    return caches.match(key).then((kept) => kept || fetch(request).then((response) => {
        if (response.ok) {
            const copy = response.clone();
            event.waitUntil(caches.open(FILES).then((cache) => cache.put(key, copy)));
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

self.addEventListener("fetch", (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== "GET" || url.origin !== self.location.origin) return;
    event.respondWith(url.searchParams.has("v") ? named(request, event) : fromServer(request, event));
});
