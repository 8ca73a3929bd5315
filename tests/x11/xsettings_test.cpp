// The cursor theme and the double-click time read from XSETTINGS' bytes as the protocol lays them out, in either byte
// order, among settings of every type; and what a generation keeps of the arrows with no name it
// reached, read back as it was written and never past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "unnamed_arrows.h"
#include "xsettings.h"

namespace {

// XSETTINGS' bytes, built setting by setting, in one byte order.
class Settings {
public:
    explicit Settings(bool bigEndian) : big_(bigEndian) {
        bytes_ = {static_cast<std::uint8_t>(big_ ? 1 : 0), 0, 0, 0};
        number(7, 4);  // serial
        number(0, 4);  // count, set as settings are added
    }
    Settings& integer(const std::string& name, std::int32_t value) {
        head(0, name);
        number(static_cast<std::uint32_t>(value), 4);
        return counted();
    }
    Settings& string(const std::string& name, const std::string& value) {
        head(1, name);
        number(static_cast<std::uint32_t>(value.size()), 4);
        text(value);
        return counted();
    }
    Settings& color(const std::string& name) {
        head(2, name);
        for (int i = 0; i < 4; ++i) number(0xffff, 2);
        return counted();
    }
    std::vector<std::uint8_t> bytes() const { return bytes_; }

private:
    void number(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (big_ ? size - 1 - i : i);
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    void text(const std::string& value) {
        bytes_.insert(bytes_.end(), value.begin(), value.end());
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    void head(std::uint8_t type, const std::string& name) {
        bytes_.insert(bytes_.end(), {type, 0});
        number(static_cast<std::uint32_t>(name.size()), 2);
        text(name);
        number(3, 4);  // last change's serial
    }
    Settings& counted() {
        ++count_;
        for (int i = 0; i < 4; ++i) {
            const int shift = 8 * (big_ ? 3 - i : i);
            bytes_[8 + i] = static_cast<std::uint8_t>(count_ >> shift);
        }
        return *this;
    }
    bool big_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

TEST(XSettings, GiveTheCursorThemeAndSizeAmongOtherSettingsInEitherByteOrder) {
    for (bool big : {false, true}) {
        const auto bytes = Settings(big)
                               .string("Net/ThemeName", "Adwaita-dark")
                               .color("Gtk/Color")
                               .integer("Xft/DPI", 98304)
                               .string("Gtk/CursorThemeName", "DMZ-White")
                               .integer("Gtk/CursorThemeSize", 48)
                               .bytes();
        const x11::CursorSettings read = x11::ReadCursorSettings(bytes);
        EXPECT_EQ(read.theme, "DMZ-White") << "big endian " << big;
        EXPECT_EQ(read.size, 48) << "big endian " << big;
    }
}

TEST(XSettings, TellNothingOfWhatIsMissingMistypedOrCutShort) {
    const auto none = Settings(false).string("Net/ThemeName", "Adwaita").bytes();
    EXPECT_FALSE(x11::ReadCursorSettings(none).theme);
    EXPECT_FALSE(x11::ReadCursorSettings(none).size);
    // The size as a string, the theme as an integer: not what the protocol gives them.
    const auto mistyped = Settings(false)
                              .string("Gtk/CursorThemeSize", "48")
                              .integer("Gtk/CursorThemeName", 5)
                              .bytes();
    EXPECT_FALSE(x11::ReadCursorSettings(mistyped).theme);
    EXPECT_FALSE(x11::ReadCursorSettings(mistyped).size);
    const auto whole = Settings(true).string("Gtk/CursorThemeName", "DMZ-Black").bytes();
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + cut);
        EXPECT_FALSE(x11::ReadCursorSettings(part).theme) << "cut at " << cut;
    }
    std::vector<std::uint8_t> unknownOrder = whole;
    unknownOrder[0] = 2;
    EXPECT_FALSE(x11::ReadCursorSettings(unknownOrder).theme);
}

x11::ReachedArrow Arrow(unsigned long source, int width, int height, unsigned seed) {
    x11::XcursorImageHandle image(XcursorImageCreate(width, height));
    image->xhot = static_cast<XcursorDim>(width - 1);
    image->yhot = 0;
    for (int i = 0; i < width * height; ++i) image->pixels[i] = seed * 2654435761u + i;
    return {source, std::move(image)};
}

// The double-click time, which the icon's menu waits on, among the others in either byte order;
// none where it is missing, not a number or not above 0.
TEST(XSettings, GiveTheDoubleClickTimeInEitherByteOrder) {
    for (bool big : {false, true}) {
        const auto bytes = Settings(big)
                               .string("Net/ThemeName", "Adwaita")
                               .integer("Net/DoubleClickDistance", 5)
                               .color("Gtk/Color")
                               .integer("Net/DoubleClickTime", 60000)
                               .integer("Gtk/CursorThemeSize", 48)
                               .bytes();
        EXPECT_EQ(x11::ReadDoubleClickTime(bytes), 60000) << (big ? "MSBFirst" : "LSBFirst");
        // Still the cursor settings beside it.
        EXPECT_EQ(x11::ReadCursorSettings(bytes).size, 48);
    }
    EXPECT_EQ(x11::ReadDoubleClickTime(Settings(false).integer("Net/CursorBlinkTime", 1200).bytes()),
              std::nullopt);
    EXPECT_EQ(x11::ReadDoubleClickTime(Settings(false).string("Net/DoubleClickTime", "400").bytes()),
              std::nullopt);
    EXPECT_EQ(x11::ReadDoubleClickTime(Settings(true).integer("Net/DoubleClickTime", 0).bytes()),
              std::nullopt);
    EXPECT_EQ(x11::ReadDoubleClickTime(Settings(true).integer("Net/DoubleClickTime", -5).bytes()),
              std::nullopt);
}

TEST(ReachedArrows, ReadBackAsWrittenAndNeverPastTheirEnd) {
    std::vector<x11::ReachedArrow> written;
    written.push_back(Arrow(0x400007, 24, 24, 1));
    written.push_back(Arrow(0x400009, 3, 5, 2));
    const std::vector<unsigned long> items = x11::EncodeReached(written);
    const std::vector<x11::ReachedArrow> read = x11::DecodeReached(items);
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const XcursorImage &a = *read[i].original, &b = *written[i].original;
        EXPECT_EQ(read[i].source, written[i].source);
        EXPECT_EQ(std::tuple(a.width, a.height, a.xhot, a.yhot),
                  std::tuple(b.width, b.height, b.xhot, b.yhot));
        EXPECT_TRUE(std::equal(a.pixels, a.pixels + a.width * a.height, b.pixels));
    }
    // Cut anywhere, only the whole records before the cut are read.
    for (std::size_t cut = 0; cut < items.size(); ++cut) {
        const std::size_t whole = cut >= 5 + 24 * 24 ? 1 : 0;
        EXPECT_EQ(x11::DecodeReached(std::span(items).first(cut)).size(), whole) << "cut at " << cut;
    }
    // A hot spot outside its image, or an image past the largest, ends the reading.
    for (std::size_t field : {1u, 2u, 3u, 4u}) {
        std::vector<unsigned long> bad = items;
        bad[field] = field <= 2 ? x11::kLargestReached + 1 : 24;
        EXPECT_TRUE(x11::DecodeReached(bad).empty()) << "field " << field;
    }
}

}  // namespace
