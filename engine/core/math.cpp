/*
 * Holds the longer maths behind the value types: normalising, angles, quaternion building and
 * blending, colour text, box growth, projections and matrix inversion. The functions share no
 * state, so they can be called in any order. Where a length is too close to zero to divide by,
 * they answer with a fallback such as a zero vector or the identity rotation. Euler and
 * EulerAngles are built on the same rotation order, so a change to one must be matched in the
 * other.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/core/shortest_text.h"

namespace engine {

bool Mathf::Approximately(float a, float b)
{
    // The tolerance grows with the larger value: around 1000 it is 0.001. The tiny floor keeps the
    // strict comparison true for two zeros, yet 1e-7 and 0 still differ.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1754944e-38f * 8.0f);
}

float Mathf::MoveTowards(float current, float target, float maxDelta)
{
    // Returning the target itself stops a step from overshooting: from 9 towards 10 by 3 gives 10,
    // not 12.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vector2 Vector2::Normalized() const
{
    float m = Magnitude();
    return m > 1e-5f ? *this / m : zero();
}

float Vector2::Angle(Vector2 a, Vector2 b)
{
    float d = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN, hence
    // the clamp.
    return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Rad2Deg;
}

Vector3 Vector3::Normalized() const
{
    float m = Magnitude();
    return m > 1e-5f ? *this / m : zero();
}

float Vector3::Angle(Vector3 a, Vector3 b)
{
    float d = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Rad2Deg;
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg)
{
    // Rotation order z, then x, then y: q = qy * qx * qz.
    Quaternion qx = AngleAxis(xDeg, Vector3::right());
    Quaternion qy = AngleAxis(yDeg, Vector3::up());
    Quaternion qz = AngleAxis(zDeg, Vector3::forward());
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis)
{
    Vector3 n = axis.Normalized();
    if (n.SqrMagnitude() == 0.0f) return identity();
    // A quaternion stores half the angle: 90 degrees about up uses the sine and cosine of 45,
    // giving (0, 0.707, 0, 0.707).
    float half = angleDeg * Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    // Rotations less than about 0.16 degrees apart report 0, because rounding in the dot product
    // dominates acos that close to 1.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t)
{
    float cosHalf = Dot(a, b);
    // Take the short way round: q and -q are the same rotation.
    if (cosHalf < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosHalf = -cosHalf;
    }
    float wa, wb;
    // Nearly equal rotations make sinHalf tiny, so linear weights replace the sines. This branch
    // also keeps a dot product rounded above 1 away from acos. The final Normalized restores unit
    // length.
    if (cosHalf > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        float half = std::acos(cosHalf);
        float sinHalf = std::sin(half);
        wa = std::sin((1 - t) * half) / sinHalf;
        wb = std::sin(t * half) / sinHalf;
    }
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

static float WrapDegrees(float d)
{
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float; this turns it into 0
    // and keeps 360 out of the range.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

Vector3 Quaternion::EulerAngles() const
{
    // Inverse of q = qy * qx * qz.
    float sinX = 2.0f * (w * x - y * z);
    float ex, ey, ez;
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        // Gimbal lock: put the whole remaining turn into y.
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * Rad2Deg;
        ez = 0.0f;
    } else {
        ex = std::asin(sinX) * Rad2Deg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * Rad2Deg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * Rad2Deg;
    }
    return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quaternion Quaternion::Normalized() const
{
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const
{
    Quaternion q = Normalized();
    // A non-negative w picks the shorter description of the turn, so the angle ends up within 0 to
    // 180 degrees.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    angleDeg = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Rad2Deg;
    float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
    // With almost no turn the axis is undefined, so right() stands in and the division by a
    // near-zero s is avoided.
    axis = s < 1e-6f ? Vector3::right() : Vector3{q.x / s, q.y / s, q.z / s};
}

Color Color::Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Color Color::LerpUnclamped(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Color::TryParseHtml(const std::string& text, Color& out)
{
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        const char* b = text.data() + 1 + i * 2;
        auto [p, ec] = std::from_chars(b, b + 2, v[i], 16);
        // Both characters must be hex digits: "1G" stops after one and fails. Since out is written
        // after the loop, a failure leaves it untouched.
        if (ec != std::errc() || p != b + 2) return false;
    }
    out = FromBytes(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
    return true;
}

std::string Color::ToHtml() const
{
    auto byte = [](float f) { return int(std::lround(Mathf::Clamp01(f) * 255.0f)); };
    // One '#', eight hex digits and the terminating null fill the ten bytes exactly; the clamp
    // above holds each channel to two digits.
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
    return buf;
}

void Bounds::SetMinMax(Vector3 mn, Vector3 mx)
{
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
}

void Bounds::Encapsulate(Vector3 p)
{
    Vector3 mn = min(), mx = max();
    SetMinMax({std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)},
              {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)});
}

void Bounds::Encapsulate(const Bounds& other)
{
    // Two opposite corners are enough, because the box grows on each axis separately.
    Encapsulate(other.min());
    Encapsulate(other.max());
}

bool Bounds::Contains(Vector3 p) const
{
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

std::string FormatFloat(float value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return ShortestText(value);
}

std::string FormatFixed(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

} // namespace engine

namespace engine {

Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f)
{
    Matrix4x4 o;
    o.at(0, 0) = 2 / (r - l);
    o.at(1, 1) = 2 / (t - b);
    o.at(2, 2) = -2 / (f - n);
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    o.at(2, 3) = -(f + n) / (f - n);
    return o;
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float n, float f)
{
    Matrix4x4 o;
    float c = 1.0f / std::tan(fovDeg * Deg2Rad * 0.5f);
    o.at(0, 0) = c / aspect;
    o.at(1, 1) = c;
    o.at(2, 2) = -(f + n) / (f - n);
    o.at(2, 3) = -2 * f * n / (f - n);
    // Makes w equal -z, so the divide in MultiplyPoint shrinks distant points. The 1 from the
    // identity start must then be cleared at (3, 3). Depth comes out as -1 at z = -n and as 1 at z
    // = -f.
    o.at(3, 2) = -1;
    o.at(3, 3) = 0;
    return o;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Affine matrices give w = 1 and need no divide; w = 0 has no finite result, so the undivided
    // values are returned.
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const
{
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Inverse() const
{
    // Gauss-Jordan on a copy; fine for the handful of inversions a frame needs.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The left half starts as this matrix and the right half as the identity. Row steps
            // that turn the left into the identity turn the right into the inverse.
            a[r][c] = at(r, c);
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        // Taking the largest remaining entry as pivot limits rounding error and avoids dividing by
        // a zero on the diagonal.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-12) return Identity();
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        double d = a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            double f = a[r][c];
            if (f == 0) continue;
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.at(r, c) = float(a[r][c + 4]);
    return out;
}

} // namespace engine
