// make-colour-sample ART OUT: the colour sample cursor file of ART (see colour_sample.h).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "colour_sample.h"
#include "cursorart.h"

// Exits with 2 for a wrong argument count and 1 when a file fails, so a build step calling it
// stops.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make-colour-sample ART OUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    auto art = cursorart::Parse(text, error);
    // Reading through stream buffer iterators sets no failure flag at the end of the file, so a
    // failed stream here means the file did not open, and that message takes precedence over the
    // parser's.
    if (!in || !art) {
        std::fprintf(stderr, "make-colour-sample: %s: %s\n", argv[1], in ? error.c_str() : "cannot read");
        return 1;
    }
    const auto bytes = fixtures::CursorFile(*art, samples::ColourSampleImages());
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make-colour-sample: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
