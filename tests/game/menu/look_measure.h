#pragma once
// Measures a screen as a player sees it, from the dump's texts and buttons and the screenshot of the
// same frame: each text's contrast against the pixels around it (WCAG's ratio of relative
// luminances), and the size of every tappable element in points.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/texture.h"

namespace look {

struct Shape {
    std::string name;
    int width, height;
    int scale; // window pixels per point
};

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
inline float Luminance(Rgb c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
inline float ContrastRatio(Rgb a, Rgb b)
{
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

inline Rgb PixelAt(const engine::Texture& image, int x, int y)
{
    const uint32_t p = image.GetPixelRGBA(x, y);
    return {float(p >> 24) / 255, float((p >> 16) & 0xFF) / 255, float((p >> 8) & 0xFF) / 255};
}

// "#rrggbbaa" as the dump writes it.
inline bool ParseColour(const std::string& text, Rgb& rgb, float& alpha)
{
    unsigned r = 0, g = 0, b = 0, a = 0;
    if (text.size() != 9 || std::sscanf(text.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) != 4) return false;
    rgb = {r / 255.0f, g / 255.0f, b / 255.0f};
    alpha = a / 255.0f;
    return true;
}

// The interface's accent as the dump writes a colour.
constexpr const char* AccentColour = "#6ec9bd";

// No text below this many points: captions that shrink to fit stop here.
constexpr float FloorPoints = 11;

// WCAG AA: 4.5:1, or 3:1 for large text (18 pt and up).
inline float ContrastFloor(float sizeInPoints) { return sizeInPoints >= 24 ? 3.0f : 4.5f; }

struct Measured {
    bool judged = false; // false: the text's colour shows nowhere in its rect (something covers it)
    float ratio = 0;
};

// The background is the median, by luminance, of a ring of pixels just outside the text's rect;
// the text's colour is blended over it with its alpha.
inline Measured MeasureText(const engine::Texture& image, float x, float y, float w, float h, Rgb colour, float alpha)
{
    Measured out;
    const int x0 = std::max(0, int(std::floor(x)) - 3), y0 = std::max(0, int(std::floor(y)) - 3);
    const int x1 = std::min(image.width() - 1, int(std::ceil(x + w)) + 2);
    const int y1 = std::min(image.height() - 1, int(std::ceil(y + h)) + 2);
    if (x1 <= x0 || y1 <= y0) return out;
    std::vector<Rgb> ring;
    for (int px = x0; px <= x1; ++px) ring.push_back(PixelAt(image, px, y0)), ring.push_back(PixelAt(image, px, y1));
    for (int py = y0 + 1; py < y1; ++py) ring.push_back(PixelAt(image, x0, py)), ring.push_back(PixelAt(image, x1, py));
    std::sort(ring.begin(), ring.end(), [](Rgb a, Rgb b) { return Luminance(a) < Luminance(b); });
    const Rgb back = ring[ring.size() / 2];
    const Rgb text{colour.r * alpha + back.r * (1 - alpha), colour.g * alpha + back.g * (1 - alpha),
                   colour.b * alpha + back.b * (1 - alpha)};
    // Glyph cores carry the text's own colour; none at all means the text is hidden under something.
    bool seen = false;
    for (int py = std::max(y0 + 3, 0); py <= y1 - 3 && !seen; ++py)
        for (int px = std::max(x0 + 3, 0); px <= x1 - 3 && !seen; ++px) {
            const Rgb p = PixelAt(image, px, py);
            seen = std::max({std::fabs(p.r - text.r), std::fabs(p.g - text.g), std::fabs(p.b - text.b)}) < 0.06f;
        }
    out.judged = seen;
    out.ratio = ContrastRatio(text, back);
    return out;
}

struct Tally {
    int judged = 0;
    float lowest = 100;
    std::string lowestWhere;
    std::vector<std::string> contrast, small;
    std::vector<std::string> offscreen, tiny;
    std::vector<std::string> overlaps, shrunk, offCentre;
    std::vector<std::string> unsaid; // tutorial stops whose words were not among the readable texts
    std::vector<std::string> cramped; // button captions reaching into their button's ends
    std::vector<std::string> unmarked; // level lists not marking one page as the one showing
    float smallest = 1000; // points
    std::string smallestWhere;
    int smallLandscape = 0; // of those, in a landscape window
};

inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size() && i < 40; ++i) out += "  " + lines[i] + "\n";
    return out;
}

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
};

inline Box BoxOf(const nlohmann::json& item)
{
    return {item["x"].get<float>(), item["y"].get<float>(), item["w"].get<float>(), item["h"].get<float>()};
}

// How far two boxes reach into each other along each axis (negative: apart).
inline float OverlapX(const Box& a, const Box& b) { return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x); }
inline float OverlapY(const Box& a, const Box& b) { return std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y); }

// A text's box is its whole line, accents and descenders included: only the middle of the line,
// where the letters' bodies are, may not touch another text or a board.
inline Box Ink(const Box& text) { return {text.x + 2, text.y + text.h * 0.22f, text.w - 4, text.h * 0.56f}; }

inline void CheckOverlaps(const nlohmann::json& dump, const std::vector<nlohmann::json>& seen, const std::string& where,
                          Tally& tally)
{
    for (size_t i = 0; i < seen.size(); ++i) {
        const Box a = Ink(BoxOf(seen[i]));
        const std::string what = "\"" + seen[i]["text"].get<std::string>() + "\"";
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const Box b = Ink(BoxOf(seen[j]));
            if (OverlapX(a, b) > 0 && OverlapY(a, b) > 0)
                tally.overlaps.push_back(what + " and \"" + seen[j]["text"].get<std::string>() + "\" on " + where);
        }
        // On a card or a button the board behind does not show.
        if (!seen[i]["backed"].get<bool>())
            for (const auto& board : dump["boards"])
                if (const Box b = BoxOf(board); OverlapX(a, b) > 0 && OverlapY(a, b) > 0)
                    tally.overlaps.push_back(what + " over board " + board["name"].get<std::string>() + " on " + where);
    }
}

// A button's caption is the text inside its box. Buttons side by side (one row, the same height) show
// their captions at one size, give or take a quarter: a long word shrinking alone looks broken.
inline void CheckCaptionRows(const nlohmann::json& dump, const std::vector<nlohmann::json>& seen, const std::string& where,
                             Tally& tally)
{
    struct Captioned {
        std::string name, text;
        Box box;
        float size;
        float textWidth;
    };
    std::vector<Captioned> row;
    for (const auto& button : dump["buttons"]) {
        const Box b = BoxOf(button); // x, y is the centre
        for (const auto& text : seen) {
            const Box t = BoxOf(text);
            if (std::fabs(t.x + t.w / 2 - b.x) < b.w / 2 && std::fabs(t.y + t.h / 2 - b.y) < b.h / 2) {
                row.push_back({button["name"].get<std::string>(), text["text"].get<std::string>(), b, text["size"].get<float>(), t.w});
                break;
            }
        }
    }
    // A caption keeps a quarter of its button's height clear at each end: a pill's round ends would
    // otherwise cut into its first and last letters.
    for (const Captioned& c : row)
        if (c.textWidth > c.box.w - 0.5f * c.box.h + 0.5f)
            tally.cramped.push_back("\"" + c.text + "\" in " + c.name + " on " + where);
    for (size_t i = 0; i < row.size(); ++i)
        for (size_t j = 0; j < row.size(); ++j) {
            const Captioned &a = row[i], &b = row[j];
            if (i == j || std::fabs(a.box.y - b.box.y) > 2 || std::fabs(a.box.h - b.box.h) > 2) continue;
            if (a.size < 0.75f * b.size)
                tally.shrunk.push_back("\"" + a.text + "\" (" + std::to_string(int(a.size)) + " px) beside \"" + b.text +
                                       "\" (" + std::to_string(int(b.size)) + " px) on " + where);
        }
}

// The board of the page or level showing sits in the middle of the window however the window was
// resized to get there (a board fitted for the old size stays off to one side).
inline void CheckBoardCentred(const nlohmann::json& dump, const Shape& shape, const std::string& where, Tally& tally)
{
    float nearest = 1e9f;
    for (const auto& board : dump["boards"]) {
        const Box b = BoxOf(board);
        const float off = b.x + b.w / 2 - shape.width / 2.0f;
        if (std::fabs(off) < std::fabs(nearest)) nearest = off;
    }
    if (nearest == 1e9f) tally.offCentre.push_back("no board on " + where);
    else if (std::fabs(nearest) > 3) tally.offCentre.push_back(std::to_string(int(nearest)) + " px off the middle on " + where);
}

inline void Check(const nlohmann::json& dump, const engine::Texture& picture, const Shape& shape,
                  const std::string& stop, Tally& tally)
{
    const std::string where = stop + " at " + shape.name;
    std::vector<nlohmann::json> seen; // the texts a player sees
    for (const auto& text : dump["texts"]) {
        Rgb colour;
        float alpha = 0;
        if (text["covered"].get<bool>() || !ParseColour(text["color"].get<std::string>(), colour, alpha) || alpha < 0.05f)
            continue;
        // Only the map scrolls texts past the window's edge.
        if (text["clipped"].get<bool>() && stop.rfind("map", 0) != 0)
            tally.offscreen.push_back("\"" + text["text"].get<std::string>() + "\" on " + where);
        const Measured m = MeasureText(picture, text["x"], text["y"], text["w"], text["h"], colour, alpha);
        if (!m.judged) continue;
        ++tally.judged;
        seen.push_back(text);
        const std::string what = "\"" + text["text"].get<std::string>() + "\" on " + where;
        if (m.ratio < tally.lowest) tally.lowest = m.ratio, tally.lowestWhere = what;
        const float points = text["size"].get<float>() / float(shape.scale);
        if (points < tally.smallest) tally.smallest = points, tally.smallestWhere = what;
        if (points < FloorPoints)
            tally.tiny.push_back(std::to_string(int(points)) + " pt " + what);
        if (m.ratio < ContrastFloor(points)) {
            char line[64];
            std::snprintf(line, sizeof line, "%.2f:1 ", m.ratio);
            tally.contrast.push_back(line + what);
        }
    }
    CheckOverlaps(dump, seen, where, tally);
    const bool tutorial = stop.rfind("tutorial", 0) == 0;
    // While the hand drags a tile, that tile lies outside the board's box.
    if (stop == "level_select" || stop == "game" || stop == "tutorial_pin") CheckBoardCentred(dump, shape, where, tally);
    // The tutorial's line is one of the texts judged (not hidden, faded or missing).
    if (tutorial) {
        const std::string said = dump.contains("tutorial") ? dump["tutorial"]["text"].get<std::string>() : std::string();
        const bool shown = std::any_of(seen.begin(), seen.end(), [&](const nlohmann::json& t) { return t["text"] == said; });
        if (said.empty() || !shown) tally.unsaid.push_back("\"" + said + "\" on " + where);
    }
    CheckCaptionRows(dump, seen, where, tally);
    // The level list marks the page showing: one page number in the accent.
    if (stop == "level_select") {
        const auto marked = std::count_if(seen.begin(), seen.end(), [](const nlohmann::json& t) {
            const std::string text = t["text"].get<std::string>();
            return t["name"] == "Text" && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
                   t["color"].get<std::string>().rfind(AccentColour, 0) == 0;
        });
        if (marked != 1) tally.unmarked.push_back(std::to_string(marked) + " pages marked on " + where);
    }
    for (const auto& button : dump["buttons"]) {
        const float w = button["w"].get<float>() / float(shape.scale), h = button["h"].get<float>() / float(shape.scale);
        if (w >= 44 && h >= 44) continue;
        if (shape.width > shape.height) ++tally.smallLandscape;
        tally.small.push_back(button["name"].get<std::string>() + " " + std::to_string(int(w)) + "x" +
                                  std::to_string(int(h)) + " pt on " + where);
    }
}

} // namespace look
