#include "xerror_report.h"

#include <cstdio>
#include <set>
#include <string_view>
#include <tuple>

namespace x11 {

namespace {

const char* g_program = "moxel";

// Xlib's own text, up to its explanation in brackets: "BadWindow".
std::string ErrorName(Display* display, int code) {
    char text[256] = {};
    XGetErrorText(display, code, text, sizeof text);
    std::string_view name(text);
    name = name.substr(0, name.find(" ("));
    return name.empty() ? "error " + std::to_string(code) : std::string(name);
}

// Core requests by Xlib's name (X_SendEvent); an extension's by its major and minor codes, since
// finding the extension's name would take a request, which a handler must not make.
std::string RequestName(Display* display, int major, int minor) {
    if (major < 128) {
        const std::string number = std::to_string(major);
        char text[256] = {};
        XGetErrorDatabaseText(display, "XRequest", number.c_str(), "", text, sizeof text);
        if (text[0] != '\0') return text;
        return number;
    }
    return std::to_string(major) + "." + std::to_string(minor);
}

int OnXError(Display* display, XErrorEvent* error) {
    // Once a kind of error: the handler runs inside Xlib, so nothing here may ask the server.
    static std::set<std::tuple<int, int, int>> told;
    if (told.emplace(error->error_code, error->request_code, error->minor_code).second)
        std::fprintf(stderr, "%s\n", XErrorLine(display, *error, g_program).c_str());
    return 0;
}

}  // namespace

std::string XErrorLine(Display* display, const XErrorEvent& error, const char* program) {
    return std::string(program) + ": X error " + ErrorName(display, error.error_code) +
           " (request " + RequestName(display, error.request_code, error.minor_code) + ") ignored";
}

void ReportXErrors(const char* program) {
    g_program = program;
    XSetErrorHandler(&OnXError);
}

}  // namespace x11
