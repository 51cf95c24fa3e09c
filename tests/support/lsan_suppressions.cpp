// Leaks that are not ours: fontconfig keeps its configuration for the life of the process once
// cairo has asked it for a face (the desktop backend's generated app icons); libdbus keeps what
// SDL's X11 video asked of the session bus when it started.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
