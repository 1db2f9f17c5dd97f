#pragma once
// The colour space a board's gradient is interpolated in (BoardPalette::ColSpace).

namespace spectrel::game {

enum class ColSpace { RGB = 0, HSV = 1, OKLab = 2 };

} // namespace spectrel::game
