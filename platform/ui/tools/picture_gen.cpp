// ui_picture_gen <manifest> <folder>: draws the manifest's pictures into the folder (a bundle's
// Contents/Resources), leaving alone every file whose bytes would not change.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ui/tools/picture_manifest.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ui_picture_gen <manifest> <folder>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ui_picture_gen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    const auto pictures = ui::pictures::parseManifest(text, &error);
    if (!pictures) {
        std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
        return 1;
    }
    const auto result = ui::pictures::writePictures(*pictures, argv[2]);
    if (!result.error.empty()) {
        std::fprintf(stderr, "ui_picture_gen: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}
