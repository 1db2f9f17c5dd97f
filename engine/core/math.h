/*
 * Defines small value types with public fields; their arithmetic operators return new values,
 * while the compound ones change the left side. Short functions are inline here and the longer
 * ones are declared for a separate definition. Angles go in and come out in degrees, with radians
 * used inside the calculations. Quaternion and matrix products both apply the right-hand operand
 * first, and TRS turns a position, rotation and scale into a matrix that fits such a chain.
 * forward() is +z, whereas the projection matrices look along -z, so view code has to account for
 * the difference.
 */
#pragma once
// Value types shared by every layer: vectors, quaternions, colours, rectangles and boxes.
#include <cmath>
#include <string>

namespace engine {

constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;

namespace Mathf {
// NaN fails both comparisons and is returned unchanged, so clamping does not remove it.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Clamping t keeps the result between a and b: Lerp(10, 20, 1.5) gives 20, while LerpUnclamped
// carries on to 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The equality test avoids a division by zero. The ends may be in falling order: InverseLerp(20,
// 10, 15) is -5 / -10 = 0.5.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// True when the two floats are equal up to a relative epsilon (as game engines define it).
bool Approximately(float a, float b);
// Moves `current` towards `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
} // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, so it is cheaper for comparing lengths, provided the other side is
    // squared too.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    Vector2 Normalized() const;
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Unsigned angle in degrees between two directions.
    static float Angle(Vector2 a, Vector2 b);

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Zero is not checked here: dividing by it gives infinity or NaN, so a caller such as
    // Normalized tests the length first.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares the floats exactly, with no tolerance; computed values that should match may differ
    // in the last bit.
    constexpr bool operator==(const Vector2&) const = default;
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vector2 can be passed where a Vector3 is expected and gets z = 0. The way
    // back is explicit because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    constexpr explicit operator Vector2() const { return {x, y}; }
    constexpr Vector2 xy() const { return {x, y}; }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const;
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        // Operand order sets the sign: right cross up gives forward (0, 0, 1), and up cross right
        // gives (0, 0, -1).
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Angle(Vector3 a, Vector3 b);

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Rotation as a unit quaternion (x, y, z, w). Euler angles are degrees, applied z, then x, then y.
struct Quaternion {
    // w starts at 1 so that a default quaternion is the identity; four zeros would not be a
    // rotation.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float angleDeg, Vector3 axis);
    // For unit quaternions this is the cosine of half the angle between the rotations, with a sign
    // that flips when either operand is negated.
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations; q and -q are the same rotation.
    static float Angle(Quaternion a, Quaternion b);
    // Negating the vector part inverts the rotation only at unit length; normalise first if the
    // quaternion may have drifted.
    static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);

    // Euler angles in degrees, each in [0, 360).
    Vector3 EulerAngles() const;
    Quaternion Normalized() const;
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;

    // Inline: every world placement walks a chain of these.
    Quaternion operator*(Quaternion o) const
    {
        // In a * b the rotation b acts first, then a, so swapping them usually changes the result.
        // The product is not renormalised, and rounding can build up over long chains.
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const
    {
        // Equals q * v * inverse(q) worked out with two cross products, and needs a unit
        // quaternion to preserve length. For 90 degrees about up and v = (0, 0, 1), t is (1.414,
        // 0, 0); t * w adds (1, 0, 0) and the last cross adds (0, 0, -1), giving right().
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    constexpr bool operator==(const Quaternion&) const = default;
};

// Colour as four floats 0..1.
struct Color {
    // Alpha starts at 1, so a default Color is opaque black; use clear() for a transparent one.
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    static Color Lerp(Color a, Color b, float t);
    static Color LerpUnclamped(Color a, Color b, float t);
    // From 0..255 channels.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        // Inputs are not clamped, so 510 would give 2.0. Within 0..255 each byte survives a trip
        // through ToHtml.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Parses "#RRGGBB" or "#RRGGBBAA"; returns false on malformed text.
    static bool TryParseHtml(const std::string& text, Color& out);
    std::string ToHtml() const; // "#RRGGBBAA"

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Products and sums cover alpha as well and are not clamped, so channels can leave 0..1. Use
    // WithAlpha afterwards when a scaled colour must keep its opacity.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color&) const = default;
};

// Rectangle with its minimum corner first.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        // The corners are not sorted: a maximum below the minimum gives a negative size, and
        // Contains is then false for every point.
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 size() const { return {width, height}; }
    // The minimum edges are inside and the maximum edges outside, so a point on the border of two
    // adjoining rectangles belongs to just one. A width of 10 from x = 0 includes 0 but not 10.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr bool Overlaps(const Rect& o) const {
        // Strict comparisons mean that rectangles which merely touch along an edge do not overlap.
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Axis-aligned box as centre and extents (half sizes).
struct Bounds {
    // A default box is a single point at the origin, and Encapsulate would keep that origin
    // inside. To enclose a set of points, start with SetMinMax on the first one.
    Vector3 center, extents;
    constexpr Bounds() = default;
    // Takes the full size but stores half of it: a size of 2 becomes an extent of 1.
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 mn, Vector3 mx);
    void Encapsulate(Vector3 point);
    void Encapsulate(const Bounds& other);
    // Unlike Rect::Contains, this counts points on the maximum faces as inside.
    bool Contains(Vector3 p) const;
    constexpr bool operator==(const Bounds&) const = default;
};

// Numbers formatted the way the game writes them: the shortest text that reads back to the same float.
std::string FormatFloat(float value);
// Fixed decimals ("F3" is FormatFixed(v, 3)), invariant culture.
std::string FormatFixed(double value, int decimals);

} // namespace engine

namespace engine {

// Column-major 4x4 matrix for affine transforms and projections.
struct Matrix4x4 {
    // Starts as the identity. Code that builds a matrix sets only the cells that differ, so
    // changing this default would break TRS and the projections.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);

    // Columns lie one after another, so the translation at (0, 3), (1, 3) and (2, 3) sits in
    // m[12], m[13] and m[14].
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;      // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;   // affine only
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 Inverse() const;                    // general inverse; identity when singular
};

// Inline: world placements multiply chains of these.
inline Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s)
{
    Matrix4x4 out;
    float x = r.x, y = r.y, z = r.z, w = r.w;
    // These products form the rotation matrix of a unit quaternion; another length would skew the
    // result.
    float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    // Each rotation column is multiplied by one scale factor, so scaling happens before the turn
    // and translation comes last. With scale 2, no rotation and t.x = 5, the point x = 1 lands at
    // 2 + 5 = 7.
    out.at(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    out.at(1, 0) = (2 * (xy + wz)) * s.x;
    out.at(2, 0) = (2 * (xz - wy)) * s.x;
    out.at(0, 1) = (2 * (xy - wz)) * s.y;
    out.at(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    out.at(2, 1) = (2 * (yz + wx)) * s.y;
    out.at(0, 2) = (2 * (xz + wy)) * s.z;
    out.at(1, 2) = (2 * (yz - wx)) * s.z;
    out.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    out.at(0, 3) = t.x;
    out.at(1, 3) = t.y;
    out.at(2, 3) = t.z;
    return out;
}

// The right-hand matrix acts first on a point, so a parent's matrix goes on the left of its
// child's. The result is built in a separate matrix, which keeps both operands intact while they
// are read.
inline Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const
{
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

// Ignores the bottom row and does no divide, so it matches MultiplyPoint only when that row is 0,
// 0, 0, 1, as TRS leaves it. Use MultiplyPoint for perspective matrices.
inline Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const
{
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

} // namespace engine
