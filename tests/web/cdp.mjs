// A small Chrome DevTools Protocol client for the web checks: starts Debian's headless Chromium,
// opens a page, and speaks to it over the protocol's WebSocket (node --experimental-websocket).
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export async function launchChromium({ width = 540, height = 960, lang = "en-US" } = {}) {
    const profile = mkdtempSync(join(tmpdir(), "vantor-chromium-"));
    const args = ["--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                  "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                  `--window-size=${width},${height}`, `--lang=${lang}`, `--accept-lang=${lang}`,
                  "--remote-debugging-port=0", `--user-data-dir=${profile}`, "about:blank"];
    const browser = spawn(process.env.VANTOR_CHROMIUM || "chromium", args, { stdio: ["ignore", "ignore", "pipe"] });
    const wsUrl = await new Promise((resolve, reject) => {
        let text = "";
        const timer = setTimeout(() => reject(new Error("chromium did not start: " + text.slice(-500))), 30000);
        browser.stderr.on("data", (chunk) => {
            text += chunk;
            const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
            if (m) { clearTimeout(timer); resolve(m[1]); }
        });
        browser.on("exit", (code) => reject(new Error(`chromium exited (${code}): ${text.slice(-500)}`)));
    });
    const connection = await Connection.open(wsUrl);
    connection.close = () => {
        try { connection.socket.close(); } catch {}
        browser.kill("SIGTERM");
        // Chromium may still be writing its profile as it exits: a leftover folder in /tmp is no failure.
        setTimeout(() => { try { rmSync(profile, { recursive: true, force: true, maxRetries: 5 }); } catch {} }, 500);
    };
    return connection;
}

export class Connection {
    static open(url) {
        return new Promise((resolve, reject) => {
            const socket = new WebSocket(url);
            const c = new Connection(socket);
            socket.onopen = () => resolve(c);
            socket.onerror = (e) => reject(new Error("cannot reach chromium's debugger: " + e.message));
        });
    }

    constructor(socket) {
        this.socket = socket;
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        socket.onmessage = (event) => {
            const message = JSON.parse(event.data);
            if (message.id && this.pending.has(message.id)) {
                const { resolve, reject } = this.pending.get(message.id);
                this.pending.delete(message.id);
                if (message.error) reject(new Error(message.error.message)); else resolve(message.result);
            } else if (message.method) {
                for (const l of this.listeners) l(message);
            }
        };
    }

    send(method, params = {}, sessionId = undefined) {
        const id = this.nextId++;
        const message = { id, method, params };
        if (sessionId) message.sessionId = sessionId;
        this.socket.send(JSON.stringify(message));
        // A page that navigates away may never answer; the caller retries or fails.
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                this.pending.delete(id);
                reject(new Error(`${method}: no answer in 15 s`));
            }, 15000);
            this.pending.set(id, { resolve: (v) => { clearTimeout(timer); resolve(v); },
                                   reject: (e) => { clearTimeout(timer); reject(e); } });
        });
    }

    on(listener) { this.listeners.push(listener); }

    // A new tab, attached: its own session with send(method, params).
    async openPage({ width, height, deviceScaleFactor = 1, mobile = false }) {
        const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
        const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
        const page = new Page(this, sessionId, targetId);
        await page.send("Page.enable");
        await page.send("Runtime.enable");
        await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor, mobile });
        return page;
    }
}

export class Page {
    constructor(connection, sessionId, targetId) {
        this.connection = connection;
        this.sessionId = sessionId;
        this.targetId = targetId;
        this.console = [];
        this.consoleLevels = []; // { type: "log" | "debug" | "warning" | "error" | ..., text }
        connection.on((message) => {
            if (message.sessionId !== sessionId) return;
            if (message.method === "Runtime.consoleAPICalled") {
                const text = message.params.args.map((a) => a.value ?? a.description ?? "").join(" ");
                this.console.push(text);
                this.consoleLevels.push({ type: message.params.type, text });
                if (process.env.VANTOR_WEB_VERBOSE) console.log("page:", text);
            } else if (message.method === "Runtime.exceptionThrown") {
                const d = message.params.exceptionDetails;
                const text = "exception: " + (d.exception?.description || d.text);
                this.console.push(text);
                if (process.env.VANTOR_WEB_VERBOSE) console.log("page:", text);
            }
        });
    }

    send(method, params = {}) { return this.connection.send(method, params, this.sessionId); }

    async evaluate(expression) {
        const result = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
        if (result.exceptionDetails)
            throw new Error("page script failed: " + (result.exceptionDetails.exception?.description || result.exceptionDetails.text));
        return result.result.value;
    }

    async navigate(url) {
        await this.send("Page.navigate", { url });
    }

    async reload() {
        await this.send("Page.reload", { ignoreCache: false });
    }

    // Waits until the expression is truthy in the page; returns its value.
    async waitFor(expression, timeoutMs, what) {
        const end = Date.now() + timeoutMs;
        for (;;) {
            let value;
            try { value = await this.evaluate(expression); } catch { value = undefined; }
            if (value) return value;
            if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
            await new Promise((r) => setTimeout(r, 50));
        }
    }

    async close() {
        await this.connection.send("Target.closeTarget", { targetId: this.targetId });
    }

    async tap(x, y) {
        await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
        await new Promise((r) => setTimeout(r, 80));
        await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    }

    // A finger's drag: touchStart, moves in steps over `ms`, touchEnd.
    async touchDrag(x1, y1, x2, y2, ms = 300, steps = 12) {
        await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: x1, y: y1 }] });
        for (let i = 1; i <= steps; ++i) {
            await new Promise((r) => setTimeout(r, ms / steps));
            const t = i / steps;
            await this.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: x1 + (x2 - x1) * t, y: y1 + (y2 - y1) * t }] });
        }
        await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    }

    async screenshot() {
        const { data } = await this.send("Page.captureScreenshot", { format: "png" });
        return Buffer.from(data, "base64");
    }

    async mouse(type, x, y) {
        await this.send("Input.dispatchMouseEvent", { type, x, y, button: "left", buttons: type === "mouseReleased" ? 0 : 1, clickCount: 1 });
    }

    // A press, a move in steps over `ms`, and a release: a finger's drag as the mouse does it.
    async drag(x1, y1, x2, y2, ms = 300, steps = 12) {
        await this.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: x1, y: y1 });
        await this.mouse("mousePressed", x1, y1);
        for (let i = 1; i <= steps; ++i) {
            await new Promise((r) => setTimeout(r, ms / steps));
            const t = i / steps;
            await this.mouse("mouseMoved", x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
        }
        await this.mouse("mouseReleased", x2, y2);
    }
}
