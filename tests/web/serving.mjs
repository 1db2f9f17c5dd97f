// The page served on loopback for the web checks and benchmarks, and a proxy in front of it that
// counts what crosses the wire.
import { spawn } from "node:child_process";
import http from "node:http";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

// serve.py on a free port over DIR; resolves with the process and its address.
export async function startServer(dir) {
    const server = spawn("python3", [join(here, "serve.py"), "--port", "0", dir], { stdio: ["ignore", "pipe", "inherit"] });
    const url = await new Promise((resolve, reject) => {
        server.stdout.once("data", (d) => resolve(String(d).trim()));
        server.once("exit", (code) => reject(new Error(`the server exited (${code})`)));
    });
    return { server, url };
}

// What crosses the wire, counted in front of the server as a network would see it (headers and
// bodies as sent, gzip and all), not by the page.
export async function startProxy(upstream) {
    // log: one entry a request, with the bytes counted before it was asked and once it was answered.
    const proxy = { upstream, bytes: 0, requests: [], log: [] };
    const server = http.createServer((request, response) => {
        const target = new URL(request.url, proxy.upstream);
        const entry = { url: request.url, before: proxy.bytes, done: false };
        proxy.log.push(entry);
        const forward = http.request(target, { method: request.method, headers: request.headers }, (answer) => {
            let head = `HTTP/1.1 ${answer.statusCode}\r\n`;
            for (let i = 0; i < answer.rawHeaders.length; i += 2) head += `${answer.rawHeaders[i]}: ${answer.rawHeaders[i + 1]}\r\n`;
            proxy.bytes += head.length + 2;
            entry.status = answer.statusCode;
            proxy.requests.push(`${answer.statusCode} ${request.url}`);
            response.writeHead(answer.statusCode, answer.rawHeaders);
            answer.on("data", (chunk) => { proxy.bytes += chunk.length; response.write(chunk); });
            answer.on("end", () => { entry.done = true; entry.after = proxy.bytes; response.end(); });
        });
        forward.on("error", () => { response.writeHead(502); response.end(); });
        request.pipe(forward);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    proxy.url = `http://127.0.0.1:${server.address().port}/`;
    proxy.reset = () => { proxy.bytes = 0; proxy.requests = []; proxy.log = []; };
    proxy.close = () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(resolve); });
    return proxy;
}
