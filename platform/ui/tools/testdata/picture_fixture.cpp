// The picture fixture bundle has no code of its own; its executable only makes it a bundle.
extern "C" int ui_picture_fixture_version() { return 1; }
