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
if (!Module.arguments) {
    var width = Math.max(1, Math.round(window.innerWidth)), height = Math.max(1, Math.round(window.innerHeight));
    Module.arguments = ["--data-dir", "/save", "--assets", "/assets", "--size", width + "x" + height];
    // The page's query passes the game's options on: ?level=p001_1&seed=7 is --level p001_1 --seed 7.
    new URLSearchParams(window.location.search).forEach(function(value, name) {
        Module.arguments.push("--" + name);
        if (value !== "") Module.arguments.push(value);
    });
}
// Browsers let sound start only inside a gesture; SDL resumes its audio context on touchstart, which
// Chrome does not count as one on phones. Every gesture that counts resumes it here.
["touchend", "pointerup", "mousedown", "keydown"].forEach(function(type) {
    document.addEventListener(type, function() {
        var context = Module.SDL2 && Module.SDL2.audioContext;
        if (context && context.state === "suspended") context.resume();
    }, true);
});
