// What `cmake --install` puts where Linux desktops and software centres
// look, read back from a fresh prefix: the icon at every size of the theme,
// the desktop entry and the metainfo, which must tell the same story.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiled_resources.h"
#include "resource.h"

namespace {

namespace res = platform::resources;
namespace fs = std::filesystem;

// Each installed path these tests open is built from this prefix, so one wrong value makes every
// lookup fail as a missing file.
const fs::path prefix = INSTALL_PREFIX;
const std::string program = PROGRAM_NAME;

// A side of 48 gives share/icons/hicolor/48x48/apps under the prefix, with the program's name and
// .png as the file name.
fs::path iconPath(int side) {
    const std::string folder = std::to_string(side) + "x" + std::to_string(side);
    return prefix / "share/icons/hicolor" / folder / "apps" / (program + ".png");
}

// Keeps the order of the list, because the first test compares it as a sequence. "16,22" becomes
// {16, 22}; an empty item, as in "16,,22", makes std::stoi throw and the calling test fail.
std::vector<int> themeSizes() {
    std::vector<int> sizes;
    std::istringstream list(ICON_SIZES);
    for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stoi(item));
    return sizes;
}

// A missing or unreadable file comes back as a null image, which callers must check before they
// read pixels. The conversion gives every PNG the same layout, whatever its colour type, so its
// pixels compare directly with the ARGB values of the resources.
QImage installedIcon(int side) {
    QImage image(QString::fromStdString(iconPath(side).string()));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// The icon as the program's resources hold it at that size, as ARGB rows.
res::IconImage drawnIcon(int side) {
    // A failed load loses its reason here and becomes a default IconImage, so callers have to
    // compare the size before they rely on the pixels.
    auto icon = res::loadIcon(tarvelin_test::compiledResources(), res::ResourceName::number(IDI_MAIN), side);
    return icon ? std::move(icon).value() : res::IconImage{};
}

// How the two images differ, or "" when every pixel is the same.
std::string firstDifference(const QImage &installed, const res::IconImage &drawn) {
    // The loops take their bounds from the drawing alone, so unequal sizes must be ruled out
    // before any pixel is read.
    if (installed.width() != drawn.width || installed.height() != drawn.height) return "the sizes differ";
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            // Rows lie one after another from the top: in a drawing 32 wide, the pixel at x 3, y 2
            // is element 2 * 32 + 3 = 67.
            const QRgb want = drawn.argb[static_cast<std::size_t>(y * drawn.width + x)];
            // All four channels count, so two fully clear pixels with different hidden colours are
            // a difference too.
            if (installed.pixel(x, y) != want) {
                std::ostringstream out;
                // std::hex stays in force once set, so it comes after the coordinates: they print
                // in decimal and both colours in hexadecimal.
                out << "pixel " << x << "," << y << " is " << std::hex << installed.pixel(x, y) << ", drawn " << want;
                return out.str();
            }
        }
    return {};
}

}  // namespace

TEST(InstalledIcons, EverySizeOfTheThemeIsThereAtThatSize) {
    const std::vector<int> sizes = themeSizes();
    // The sizes are spelled out so that a size dropped from the build's list fails here instead of
    // merely shortening the loop. A new size has to be added in both places.
    EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64, 128, 256}));
    for (const int side : sizes) {
        SCOPED_TRACE(iconPath(side).string());
        const QImage image = installedIcon(side);
        ASSERT_FALSE(image.isNull()) << "missing, or no PNG";
        EXPECT_EQ(image.width(), side);
        EXPECT_EQ(image.height(), side);
        EXPECT_TRUE(image.hasAlphaChannel()) << "the corners must show the desktop through";
    }
}

// Pixel art enlarged by smoothing would blur: each pixel of the 32-pixel
// drawing must become a square of exactly its colour.
TEST(InstalledIcons, MultiplesOf32RepeatEveryPixelOfThe32PixelDrawing) {
    const QImage base = installedIcon(32);
    ASSERT_FALSE(base.isNull());
    // Ties the installed file to the program's resource. The loop below compares installed files
    // only with each other and could not notice a wrong base drawing.
    EXPECT_EQ(firstDifference(base, drawnIcon(32)), "") << "the 32-pixel icon is the program's own";
    for (const int side : {64, 128, 256}) {
        SCOPED_TRACE(std::to_string(side) + " pixels");
        const QImage image = installedIcon(side);
        ASSERT_EQ(image.width(), side);
        ASSERT_EQ(image.height(), side);
        // The factors are 2, 4 and 8. At 128 pixels the factor is 4, so the pixel at 5,9 must
        // equal the one at 1,2 of the base.
        const int factor = side / 32;
        // Counts every wrong pixel, but only the first three are printed, so a wholly wrong icon
        // does not flood the log. The increment sits behind the && and runs for mismatches only.
        int wrong = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (image.pixel(x, y) != base.pixel(x / factor, y / factor) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << image.pixel(x, y)
                                  << ", not " << base.pixel(x / factor, y / factor);
        EXPECT_EQ(wrong, 0);
    }
}

// The sizes 32 does not divide are drawings of their own, in the same 16
// colours, each pixel either opaque or clear: not the 32 scaled down.
TEST(InstalledIcons, OtherSizesAreTheirOwnDrawings) {
    for (const int side : {16, 22, 24, 48}) {
        SCOPED_TRACE(std::to_string(side) + " pixels");
        const QImage image = installedIcon(side);
        ASSERT_FALSE(image.isNull());
        const res::IconImage drawn = drawnIcon(side);
        // loadIcon may answer with another size than the one asked for, as it gives the flags at
        // 32 when asked for 16, so the width has to be checked before the pixels mean anything.
        ASSERT_EQ(drawn.width, side) << "the icon has no drawing at this size";
        EXPECT_EQ(firstDifference(image, drawn), "");
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                ASSERT_TRUE(alpha == 0 || alpha == 255) << "a blended pixel at " << x << "," << y;
            }
    }
}

namespace {

// The [Desktop Entry] group as key and value.
std::map<std::string, std::string> readDesktopEntry(const fs::path &path) {
    std::map<std::string, std::string> entry;
    std::ifstream in(path);
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        // Any other group header switches collecting off again, so the keys of a later group
        // cannot overwrite those of the main one.
        if (line.starts_with('[')) inGroup = line == "[Desktop Entry]";
        // The first equals sign divides the line, so a value may hold more of them: "Exec=a --b=c"
        // gives the key "Exec" and the value "a --b=c". A translated key such as "Name[de]" stays
        // a key of its own.
        const auto equals = line.find('=');
        if (inGroup && equals != std::string::npos) entry[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return entry;
}

// Empty items are dropped and the set forgets order and repeats, so "B;A;" and "A;B" are equal.
std::set<std::string> split(const std::string &list, char separator) {
    std::set<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, separator);)
        if (!item.empty()) items.insert(item);
    return items;
}

// An empty error means the file was opened and read without an XML error. After an error the other
// members may be only partly filled.
struct Metainfo {
    std::map<std::string, std::string> fields;  // element name, or element:type, to its text
    std::set<std::string> categories;
    std::set<std::string> keywords;
    std::string error;
};

Metainfo readMetainfo(const fs::path &path) {
    Metainfo info;
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        info.error = "cannot open " + path.string();
        return info;
    }
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement() && xml.name() != u"component") xml.skipCurrentElement();
    // Each branch must read its element to the end tag. Otherwise the next round would step into
    // its children, or take its end tag for the end of the component and stop early.
    while (xml.readNextStartElement()) {
        const std::string name = xml.name().toString().toStdString();
        if (name == "categories" || name == "keywords") {
            auto &items = name == "categories" ? info.categories : info.keywords;
            while (xml.readNextStartElement()) items.insert(xml.readElementText().toStdString());
        } else if (name == "provides") {
            while (xml.readNextStartElement())
                info.fields["provides:" + xml.name().toString().toStdString()] = xml.readElementText().toStdString();
        } else if (name == "launchable" || name == "icon") {
            // The attribute has to be read first, since readElementText moves the reader past the
            // start tag. A launchable of type desktop-id is kept under "launchable:desktop-id".
            const std::string type = xml.attributes().value(QStringLiteral("type")).toString().toStdString();
            info.fields[name + ":" + type] = xml.readElementText().toStdString();
        } else if (xml.attributes().hasAttribute(QStringLiteral("xml:lang"))) {
            xml.skipCurrentElement();  // translations: the untranslated text is the one to match
        } else {
            // Elements with markup inside are read as plain text; by default readElementText
            // raises an error at the first child element. When a name is repeated, the last one
            // stays.
            info.fields[name] = xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
        }
    }
    // Malformed XML simply ends the loops above, so this is where it becomes visible to the
    // caller.
    if (xml.hasError()) info.error = xml.errorString().toStdString();
    return info;
}

}  // namespace

TEST(SoftwareCentre, TheMetainfoAndTheDesktopEntryDescribeTheSameProgram) {
    const std::string id = APPSTREAM_ID;
    const Metainfo info = readMetainfo(prefix / "share/metainfo" / (id + ".metainfo.xml"));
    // Stops here with the reader's message; the lookups below would otherwise throw over a missing
    // key and hide the cause.
    ASSERT_EQ(info.error, "");
    // The entry is found through the launchable in the metainfo, not by a name of the test's own,
    // so a wrong link between the two files fails too.
    const fs::path entryPath = prefix / "share/applications" / info.fields.at("launchable:desktop-id");
    ASSERT_TRUE(fs::exists(entryPath)) << "the launchable names " << entryPath << ", which is not installed";
    const auto entry = readDesktopEntry(entryPath);

    EXPECT_EQ(info.fields.at("id"), id);
    EXPECT_EQ(info.fields.at("name"), entry.at("Name"));
    EXPECT_EQ(info.fields.at("summary"), entry.at("Comment"));
    EXPECT_EQ(info.categories, split(entry.at("Categories"), ';'));
    EXPECT_EQ(info.keywords, split(entry.at("Keywords"), ';'));

    EXPECT_EQ(info.fields.at("icon:stock"), entry.at("Icon"));
    EXPECT_EQ(entry.at("Icon"), program) << "the installed icons are named after the program";
    // The whole Exec value must equal the binary's name, so it can carry no arguments or field
    // codes. The next check relies on that when it uses the value as a file name.
    EXPECT_EQ(info.fields.at("provides:binary"), entry.at("Exec"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / entry.at("Exec")));
}
