// Leaks that are not ours: fontconfig keeps its configuration for the life of the process once
// cairo has asked it for a face (the desktop backend's generated app icons); libdbus keeps the
// session bus connection SDL's X11 video opens to keep the screen awake.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
