// Reads 8-bit PNGs (grey, RGB, RGBA; not interlaced) into RGBA pixels: the web check compares colours.
import { inflateSync } from "node:zlib";

export function decodePng(buffer) {
    if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
    let offset = 8, width = 0, height = 0, colourType = 0, depth = 0, interlace = 0;
    const data = [];
    while (offset < buffer.length) {
        const length = buffer.readUInt32BE(offset);
        const type = buffer.toString("latin1", offset + 4, offset + 8);
        const body = buffer.subarray(offset + 8, offset + 8 + length);
        if (type === "IHDR") {
            width = body.readUInt32BE(0); height = body.readUInt32BE(4);
            depth = body[8]; colourType = body[9]; interlace = body[12];
        } else if (type === "IDAT") {
            data.push(body);
        } else if (type === "IEND") {
            break;
        }
        offset += 12 + length;
    }
    const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colourType];
    if (depth !== 8 || !channels || interlace) throw new Error(`unsupported PNG (depth ${depth}, type ${colourType})`);
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(width * height * 4);
    let previous = Buffer.alloc(stride), line = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
            let v = src[i];
            if (filter === 1) v += a;
            else if (filter === 2) v += b;
            else if (filter === 3) v += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            line[i] = v & 255;
        }
        for (let x = 0; x < width; ++x) {
            const o = (y * width + x) * 4, s = x * channels;
            if (channels <= 2) { pixels[o] = pixels[o + 1] = pixels[o + 2] = line[s]; pixels[o + 3] = channels === 2 ? line[s + 1] : 255; }
            else { pixels[o] = line[s]; pixels[o + 1] = line[s + 1]; pixels[o + 2] = line[s + 2]; pixels[o + 3] = channels === 4 ? line[s + 3] : 255; }
        }
        [previous, line] = [line, previous];
    }
    return { width, height, pixel: (x, y) => { const o = (Math.round(y) * width + Math.round(x)) * 4; return [pixels[o], pixels[o + 1], pixels[o + 2]]; } };
}
