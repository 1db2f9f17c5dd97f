// Runs inside the module before main: the data folder is IndexedDB's copy, read back before the game starts.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
    FS.mkdir("/save");
    FS.mount(IDBFS, {}, "/save");
    addRunDependency("vantor-saves");
    FS.syncfs(true, function(error) {
        if (error) console.error("vantor: the saves could not be read from IndexedDB: " + error);
        removeRunDependency("vantor-saves");
    });
});
// A line over the game for the player to read (an address the game cannot use, say); it goes after a while.
Module.showNotice = function(text) {
    var notice = document.getElementById("notice");
    if (!notice) {
        notice = document.createElement("div");
        notice.id = "notice";
        notice.setAttribute("role", "status");
        notice.style.cssText = "position:fixed;left:0;right:0;top:0;padding:12px 16px;background:#2a2d38;color:#eee;" +
            "font:15px sans-serif;text-align:center;z-index:2;pointer-events:none";
        document.body.appendChild(notice);
    }
    notice.textContent = text;
    clearTimeout(Module.noticeTimer);
    Module.noticeTimer = setTimeout(function() { notice.remove(); }, 15000);
};
if (!Module.arguments) {
    var width = Math.max(1, Math.round(window.innerWidth)), height = Math.max(1, Math.round(window.innerHeight));
    Module.arguments = ["--data-dir", "/save", "--assets", "/assets", "--size", width + "x" + height];
    // The page's query passes the game's options on: ?level=p001_1&seed=7 is --level p001_1 --seed 7. Options
    // that would stop or replace the page's own game are left out and said so; the game itself reports the
    // rest it cannot read (and then starts without the address's options).
    var pageOwn = ["help", "version", "headless", "script", "data-dir", "assets", "size", "screenshot", "audio-out", "frame-stats", "demo", "board"];
    var fromAddress = [], left = [];
    new URLSearchParams(window.location.search).forEach(function(value, name) {
        if (pageOwn.indexOf(name) >= 0) {
            left.push(name);
            return;
        }
        fromAddress.push("--" + name);
        if (value !== "") fromAddress.push(value);
    });
    if (left.length) Module.showNotice("This page does not take ?" + left.join(", ?") + "; the game starts without it.");
    Module.arguments = Module.arguments.concat(fromAddress);
    Module.addressArgumentCount = fromAddress.length;
}
// Browsers let sound start only inside a gesture; SDL resumes its audio context on touchstart, which
// Chrome does not count as one on phones. Every gesture that counts resumes it here.
["touchend", "pointerup", "mousedown", "keydown"].forEach(function(type) {
    document.addEventListener(type, function() {
        var context = Module.SDL2 && Module.SDL2.audioContext;
        if (context && context.state === "suspended") context.resume();
    }, true);
});
