// vantor-icon: writes the desktop icon (vantor.svg and vantor-<size>.png) into a folder at build time.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/icon/icon_picture.h"

int main(int argc, char** argv)
{
    if (argc < 3 || std::string(argv[1]) != "--out") {
        std::fprintf(stderr, "usage: vantor-icon --out DIR [SIZE...]\n");
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    // The error_code overload doesn't throw for filesystem errors; a folder that can't be made
    // shows up when the writes below fail.
    std::filesystem::create_directories(out, ec);
    auto write = [](const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream.write(bytes.data(), std::streamsize(bytes.size()));
        if (!stream) std::fprintf(stderr, "vantor-icon: cannot write %s\n", file.c_str());
        return bool(stream);
    };
    bool ok = write(out / "vantor.svg", vantor::icon::IconSvg());
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // Text that isn't a number becomes 0 in atoi and is refused here too. Files written before
        // a bad size stay on disk.
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "vantor-icon: sizes run from 16 to 1024, not \"%s\"\n", argv[i]);
            return 2;
        }
        const std::vector<uint8_t> png = vantor::content::EncodePng(vantor::icon::PaintIcon(size));
        // The write stands left of && so it still runs after an earlier failure, while ok stays
        // false once any write has failed.
        ok = write(out / ("vantor-" + std::to_string(size) + ".png"), std::string(png.begin(), png.end())) && ok;
    }
    return ok ? 0 : 1;
}
