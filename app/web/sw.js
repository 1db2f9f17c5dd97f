// Offline play: the page, the game and its data are kept on the first visit. Every request goes to the
// server first, so a new build replaces what is kept as soon as it is served; without a server the
// kept copy answers.
const CACHE = "vantor";
const FILES = ["./", "index.html", "index.js", "index.wasm", "index.data", "manifest.webmanifest",
               "icons/vantor-192.png", "icons/vantor-512.png", "icons/vantor.svg"];

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
                        .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(fetch(request).then((response) => {
        if (response.ok) {
            const copy = response.clone();
            // The page's query only passes options to the game: one kept copy for every query.
            const key = new URL(request.url);
            key.search = "";
            caches.open(CACHE).then((cache) => cache.put(key.href, copy));
        }
        return response;
    }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept || Response.error())));
});
