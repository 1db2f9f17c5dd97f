/*
 * Lays out text, rasterises it into one white texture and draws that as a tinted quad. SubmitUI
 * compares the current text, size, style and rect with the values stored at the last build and
 * calls Rebuild when they differ. Rebuild picks a whole pixel size, wraps and measures the lines,
 * and blends them into the texture. SubmitUI then maps texture pixels back to canvas units through
 * rasterScale, which Rebuild must have set first, and RecordShown notes where the text landed on
 * screen.
 */
#include "engine/ui/label.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/render_batch.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/ui/font_library.h"
#include "engine/ui/rect_transform.h"
#include "engine/core/utf8.h"

namespace engine {

namespace {
// Width in pixels at the font's own size. Empty text and a failed measurement both count as 0.
int TextWidth(TTF_Font* f, const std::string& s)
{
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Decides where WrapLines may break without a space: a character in these ranges becomes a piece
// of its own, while others collect into words.
bool IsCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Marks that never begin a line (closing punctuation, small kana, the long vowel) and brackets
// that never end one: they stay with the character they belong to.
bool NeverStartsLine(char32_t c)
{
    static const std::u32string marks = U"。、，．！？：；）」』】〉》〕］｝ー々ゝゞヽヾ…・ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!?.,:;)]}%";
    return marks.find(c) != std::u32string::npos;
}
bool NeverEndsLine(char32_t c)
{
    static const std::u32string marks = U"（「『【〈《〔［｛";
    return marks.find(c) != std::u32string::npos;
}

} // namespace

// Greedy line breaking at spaces; CJK text may break between any two characters, except before
// closing punctuation or after an opening bracket.
std::vector<std::string> WrapLines(TTF_Font* f, const std::string& text, int maxWidth)
{
    std::vector<std::string> lines;
    std::u32string all = DecodeUtf8(text);
    std::u32string para;
    auto flushPara = [&](const std::u32string& p) {
        // Without a width limit the paragraph stays one line, with its trailing spaces kept.
        if (maxWidth <= 0) {
            lines.push_back(EncodeUtf8(p));
            return;
        }
        // Split into breakable pieces: words with their trailing space, single CJK characters.
        std::vector<std::u32string> pieces;
        std::u32string cur;
        for (char32_t c : p) {
            if (IsCjk(c)) {
                if (!cur.empty()) pieces.push_back(cur);
                cur.clear();
                pieces.push_back(std::u32string(1, c));
            } else {
                cur.push_back(c);
                if (c == U' ') {
                    pieces.push_back(cur);
                    cur.clear();
                }
            }
        }
        if (!cur.empty()) pieces.push_back(cur);
        // A closing mark joins the piece before it; an opening bracket the piece after it.
        std::vector<std::u32string> joined;
        for (auto& piece : pieces) {
            // Pieces are never empty, so front() and back() are valid here. Joining looks at the
            // last character gathered so far, so chains work: 「, あ and 」 start as three pieces and
            // end as one.
            if (!joined.empty() && (NeverStartsLine(piece.front()) || NeverEndsLine(joined.back().back())))
                joined.back() += piece;
            else
                joined.push_back(std::move(piece));
        }
        pieces = std::move(joined);
        std::u32string line;
        for (const auto& piece : pieces) {
            std::u32string tryLine = line + piece;
            std::u32string trimmed = tryLine;
            while (!trimmed.empty() && trimmed.back() == U' ') trimmed.pop_back();
            // Trailing spaces are left out of the measured width, so a space at the end of a line
            // can't push its word down. The first piece is accepted unmeasured: a word wider than
            // maxWidth is not split and sticks out, which is why callers also check the width.
            if (line.empty() || TextWidth(f, EncodeUtf8(trimmed)) <= maxWidth) {
                line = tryLine;
            } else {
                while (!line.empty() && line.back() == U' ') line.pop_back();
                lines.push_back(EncodeUtf8(line));
                line = piece;
            }
        }
        while (!line.empty() && line.back() == U' ') line.pop_back();
        // Runs for an empty paragraph too, so a blank line in the text keeps its place as an empty
        // string.
        lines.push_back(EncodeUtf8(line));
    };
    for (char32_t c : all) {
        if (c == U'\n') {
            flushPara(para);
            para.clear();
        } else if (c != U'\r') {
            // Carriage returns are dropped, which makes CRLF and LF text wrap alike.
            para.push_back(c);
        }
    }
    // The last paragraph has no newline to flush it. The result therefore holds at least one line,
    // and text ending in a newline gets an extra empty one.
    flushPara(para);
    return lines;
}

namespace {

struct Measured {
    std::vector<std::string> lines;
    int width = 0, height = 0, lineSkip = 0;
};

// Width is that of the widest line and height counts a full line skip per line, blank ones
// included: 3 lines at a skip of 40 make 120 pixels.
Measured Measure(TTF_Font* f, const std::string& text, int wrap)
{
    Measured m;
    m.lines = WrapLines(f, text, wrap);
    m.lineSkip = TTF_FontLineSkip(f);
    for (const auto& l : m.lines) m.width = std::max(m.width, TextWidth(f, l));
    m.height = m.lineSkip * int(m.lines.size());
    return m;
}

// Both slots depend on the order of TextAnchor, three per row: MiddleRight is 5, giving 5 % 3 = 2
// (right) and 5 / 3 = 1 (middle).
int HorizontalSlot(TextAnchor a) { return int(a) % 3; } // 0 left, 1 centre, 2 right
int VerticalSlot(TextAnchor a) { return int(a) / 3; }   // 0 upper, 1 middle, 2 lower
} // namespace

// Copies the settings but leaves the cached texture, its keys and the shown record at their
// defaults, so a clone rasterises for itself on its first draw. A new setting has to be added to
// this list, or Clone will lose it.
Label::Label(const Label& o)
    : Graphic(o), text(o.text), fontSize(o.fontSize), alignment(o.alignment), enableAutoSizing(o.enableAutoSizing),
      fontSizeMin(o.fontSizeMin), fontSizeMax(o.fontSizeMax), upperCase(o.upperCase),
      enableWordWrapping(o.enableWordWrapping), bold(o.bold)
{
}

void Label::SetFontOverride(const std::string& path) { FontLibrary::SetOverride(path); }

std::string Label::DisplayText() const { return upperCase ? ToUpperUtf8(text) : text; }

Vector2 Label::GetPreferredSize() const
{
    std::string shown = DisplayText();
    // Treats one canvas unit as one pixel and ignores auto-sizing. Newlines still break the text,
    // since a wrap of 0 turns off width wrapping alone.
    TTF_Font* f = FontLibrary::FontFor(shown, std::max(1, int(std::lround(fontSize))), bold);
    if (!f || shown.empty()) return {0, 0};
    Measured m = Measure(f, shown, 0);
    return {float(m.width), float(m.height)};
}

void Label::Rebuild(float unitsToPx, Vector2 rectSize)
{
    std::string shown = DisplayText();
    float size = fontSize;
    if (enableAutoSizing) {
        // Largest whole pixel size in range whose text fits the rect.
        int lo = std::max(1, int(std::floor(fontSizeMin * unitsToPx)));
        int hi = std::max(lo, int(std::floor(fontSizeMax * unitsToPx)));
        // At least 1, because 0 would mean no wrapping.
        int wrapPx = enableWordWrapping ? std::max(1, int(std::floor(rectSize.x * unitsToPx))) : 0;
        // If no size fits, the smallest one is used and the text overflows.
        int best = lo;
        while (lo <= hi) {
            // A binary search, relying on text that fits at one size also fitting at smaller ones.
            // With a range of 10 to 72 units at scale 1.5 it searches 15 to 108 pixels.
            int mid = (lo + hi) / 2;
            TTF_Font* f = FontLibrary::FontFor(shown, mid, bold);
            if (!f) break;
            Measured m = Measure(f, shown, wrapPx);
            if (m.width <= rectSize.x * unitsToPx + 0.5f && m.height <= rectSize.y * unitsToPx + 0.5f) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = best / unitsToPx;
    }
    resolvedSize = size;
    // Dropped before the early returns below, so a failed build draws nothing rather than the old
    // text.
    cached.reset();
    int px = std::max(1, int(std::lround(size * unitsToPx)));
    // Makes up for rounding to whole pixels: size 25 at scale 1.5 is 37.5, rasterised at 38, so
    // rasterScale is 1.52 and the drawn text still measures 25 units.
    rasterScale = size > 0 ? float(px) / size : unitsToPx;
    int wrap = enableWordWrapping ? std::max(1, int(std::floor(rectSize.x * rasterScale))) : 0;
    TTF_Font* f = FontLibrary::FontFor(shown, px, bold);
    if (!f) return;
    Measured m = Measure(f, shown, wrap);
    if (m.width <= 0 || m.height <= 0) return;
    std::vector<uint8_t> rgba(size_t(m.width) * size_t(m.height) * 4, 0);
    // White, so the label's colour can be applied at draw time without a rebuild.
    SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < m.lines.size(); ++i) {
        // A blank line has nothing to render, but the rows below keep their place because y0 comes
        // from the index.
        if (m.lines[i].empty()) continue;
        SDL_Surface* line = TTF_RenderUTF8_Blended(f, m.lines[i].c_str(), white);
        if (!line) continue;
        // RGBA32 fixes the byte order in memory, so alpha is byte 3 on any platform.
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(line);
        if (!conv) continue;
        int slot = HorizontalSlot(alignment);
        // Lines are aligned against the widest one: in a 200 pixel texture a centred line of 120
        // starts at 40.
        int x0 = slot == 0 ? 0 : slot == 1 ? (m.width - conv->w) / 2 : m.width - conv->w;
        int y0 = int(i) * m.lineSkip;
        for (int y = 0; y < conv->h && y0 + y < m.height; ++y) {
            // Rows are stepped by pitch, since a surface may pad them.
            const uint8_t* src = static_cast<const uint8_t*>(conv->pixels) + size_t(y) * conv->pitch;
            for (int x = 0; x < conv->w; ++x) {
                int dx = x0 + x;
                // The rendered surface can be wider than the measured text, so columns outside the
                // texture are skipped.
                if (dx < 0 || dx >= m.width) continue;
                uint8_t* dst = &rgba[(size_t(y0 + y) * m.width + dx) * 4];
                // Keep the strongest coverage where glyph boxes overlap.
                dst[0] = dst[1] = dst[2] = 255;
                dst[3] = std::max(dst[3], src[x * 4 + 3]);
            }
        }
        SDL_FreeSurface(conv);
    }
    cached = Texture::FromPixels(m.width, m.height, rgba);
    ++renderCount;
}

void Label::SubmitUI(RenderBatch& batch, float groupAlpha)
{
    RectTransform* rt = rectTransform();
    Color c = DrawColor(groupAlpha);
    if (!rt || text.empty()) return;
    Rect r = rt->rect();
    // Canvas units to target pixels, from the node's world scale (the canvas scale included).
    float unitsToPx = std::fabs(node()->lossyScale().y);
    if (unitsToPx <= 0 || !std::isfinite(unitsToPx)) return;
    std::string shown = DisplayText();
    // With auto-sizing the resolved size isn't known yet, so the upper limit stands in for it as
    // the key: 72 units at scale 1.5 give 108, and a scale of 1.51 gives 109 and a rebuild.
    int px = int(std::lround((enableAutoSizing ? fontSizeMax : fontSize) * unitsToPx));
    bool stale = shown != cachedText || px != cachedPx || cachedFonts != FontLibrary::Generation() || bold != cachedBold || enableAutoSizing != cachedAuto ||
                 enableWordWrapping != cachedWrap || std::fabs(r.width - cachedRect.x) > 0.5f ||
                 (enableAutoSizing && (std::fabs(r.height - cachedRect.y) > 0.5f || fontSizeMin != cachedMin ||
                                       fontSizeMax != cachedMax));
    if (stale) {
        // The keys are stored before the build, so one that fails is not tried again on each draw,
        // but waits until an input changes.
        cachedText = shown;
        cachedPx = px;
        cachedBold = bold;
        cachedAuto = enableAutoSizing;
        cachedWrap = enableWordWrapping;
        cachedRect = r.size();
        cachedMin = fontSizeMin;
        cachedMax = fontSizeMax;
        cachedFonts = FontLibrary::Generation();
        Rebuild(unitsToPx, r.size());
    }
    // Checked after the rebuild, so a fully transparent label still has its texture ready when it
    // fades in.
    if (!cached || c.a <= 0) return;
    // The texture's pixels map to canvas units at the scale it was made for; placed by the alignment.
    float tw = cached->width() / rasterScale, th = cached->height() / rasterScale;
    int hs = HorizontalSlot(alignment), vs = VerticalSlot(alignment);
    // Local y runs up, so the upper slot hangs from yMax and the lower one sits on yMin.
    float x = hs == 0 ? r.xMin() : hs == 1 ? r.center().x - tw * 0.5f : r.xMax() - tw;
    float y = vs == 0 ? r.yMax() - th : vs == 1 ? r.center().y - th * 0.5f : r.yMin();
    SubmitQuad(batch, cached.get(), c, Rect(x, y, tw, th), Rect(0, 0, 1, 1));
    RecordShown(batch, c, Rect(x, y, tw, th));
}

void Label::RecordShown(const RenderBatch& batch, Color c, Rect local)
{
    const Matrix4x4 m = node()->localToWorldMatrix();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // All four corners are transformed because a rotated node can have its extremes at any of
    // them.
    for (Vector2 corner : {Vector2{local.xMin(), local.yMin()}, Vector2{local.xMax(), local.yMax()},
                           Vector2{local.xMin(), local.yMax()}, Vector2{local.xMax(), local.yMin()}}) {
        const Vector3 w = m.MultiplyPoint3x4({corner.x, corner.y, 0});
        const float wy = float(batch.targetHeight) - w.y;
        x0 = std::min(x0, w.x), x1 = std::max(x1, w.x), y0 = std::min(y0, wy), y1 = std::max(y1, wy);
    }
    // A scroll view's mask cuts texts as they scroll by; only the window's edge cutting one is a fault.
    const Rect window(0, 0, float(batch.targetWidth), float(batch.targetHeight));
    // A negative clip width means no clip is set, so the whole window counts.
    const Rect within = batch.clip.width >= 0 ? batch.clip : window;
    // Half a pixel of slack: a text laid out flush with an edge is not cut.
    shown.clipped = x0 < window.xMin() - 0.5f || y0 < window.yMin() - 0.5f || x1 > window.xMax() + 0.5f ||
                    y1 > window.yMax() + 0.5f;
    shown.window = Rect::MinMaxRect(x0, y0, x1, y1);
    // Multiplying the size by rasterScale gives back the whole pixel size that Rebuild used.
    shown.pixelSize = int(std::lround(resolvedSize * rasterScale));
    shown.color = c;
    // A text scrolled wholly out of view is submitted but does not show.
    const bool outside = x1 <= within.xMin() || y1 <= within.yMin() || x0 >= within.xMax() || y0 >= within.yMax();
    // Pass 0 marks text lying wholly outside the clip; merely touching its edge counts as outside.
    shown.pass = outside ? 0 : batch.pass;
}

} // namespace engine
