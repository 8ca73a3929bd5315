/*
 * Writes a sample's art as two X bitmap files in a temporary directory and builds the xsetroot
 * command that loads them. Both files come from the same generator, which is given a different
 * test of which characters set a bit. The directory must outlive the command's run, since its
 * destructor deletes the files.
 */
#include "xsetroot_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "moxel_session.h"

namespace bench {

namespace {

// An X bitmap of the art: a pixel's bit is set where `set` holds for its character. Bit 0 of a
// byte is its leftmost pixel.
template <typename Set>
std::string Xbm(const std::string& name, const cursorart::Art& art, Set set) {
    std::ostringstream out;
    out << "#define " << name << "_width " << art.width() << "\n#define " << name << "_height "
        << art.height() << "\n#define " << name << "_x_hot " << art.hotX << "\n#define " << name
        << "_y_hot " << art.hotY << "\nstatic unsigned char " << name << "_bits[] = {";
    int count = 0;
    for (const std::string& row : art.rows)
        for (std::size_t x = 0; x < row.size(); x += 8) {
            // A row whose width is no multiple of 8 ends in clear bits. With only '#' set, the row
            // "#..#" sets bits 0 and 3 and gives 0x09.
            unsigned byte = 0;
            for (std::size_t bit = 0; bit < 8 && x + bit < row.size(); ++bit)
                if (set(row[x + bit])) byte |= 1u << bit;
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", byte);
            out << (count == 0 ? "\n   " : count % 12 == 0 ? ",\n   " : ", ") << hex;
            ++count;
        }
    out << " };\n";
    return out.str();
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moxel-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place. If it fails, `path` stays empty, which the destructor
    // takes as nothing to remove.
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> XsetrootCommand(const std::string& display, const TempDir& dir,
                                         const std::string& sample) {
    const cursorart::Art art = xtest::SampleArt(sample);
    const auto cursor = dir.path / (sample + ".xbm");
    const auto mask = dir.path / (sample + "_mask.xbm");
    // Each stream is a temporary, so its file is flushed and closed at the end of the statement,
    // before the command can be run.
    std::ofstream(cursor) << Xbm(sample, art, [](char c) { return c == '#' || c == '~'; });
    std::ofstream(mask) << Xbm(sample + "_mask", art, [](char c) { return c != '.'; });
    return {"xsetroot", "-display", display, "-cursor", cursor.string(), mask.string()};
}

}  // namespace bench
