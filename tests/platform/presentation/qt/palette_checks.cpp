/*
 * Pictures the main window's controls as the client area shows them and fails each part whose
 * contrast is below its threshold. A Shot knows where its image lies in the client area, so a
 * rectangle is first moved into the image; the helpers then boil its pixels down to one Measured,
 * for a text, an edge or a change between two pictures. expectEveryControlReadable prepares the
 * controls and then calls the measuring function of one table row after another. The rows share
 * one live window, so a row that checks, disables or focuses a control puts it back before the
 * next one runs.
 */
#include "palette_checks.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <tuple>
#include <vector>

#include "presentation/qt/button_widget.h"
#include "presentation/qt/list_box_widget.h"
#include "resource.h"
#include "user/window_system.h"

namespace palette_test {

namespace {

using platform::qt::ButtonWidget;
using platform::qt::ListBoxWidget;

// Undoes the sRGB curve of a channel from 0 to 1, since luminance may only be summed from linear
// light: 0.5 becomes about 0.214, while 0 and 1 stay as they are.
double linear(float channel) {
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1; green counts most, as the eye sees it
// brightest.
double luminance(const QColor &c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

std::string name(const QColor &c) { return c.name().toStdString(); }

// The longest ratio contrastRatio can give, "21.00:1", takes 8 of the 16 bytes with its
// terminator; snprintf would cut anything longer rather than overrun.
std::string ratioText(double ratio) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f:1", ratio);
    return text;
}

// What one row measured: the ratio, and between what.
struct Measured {
    // Stays 0 where nothing could be measured, which is below each row's threshold and so fails
    // the row.
    double ratio = 0;
    std::string seen;
};

// What the client area shows of a rectangle of it.
struct Shot {
    QImage image;
    QPoint origin;  // where the image's (0, 0) is in the client area
    // For a control at (100, 50) pictured with a margin of 4, origin is (96, 46) and the control's
    // own corner comes out at (4, 4).
    QRect local(const QRect &client) const { return client.translated(-origin); }
    QColor at(const QPoint &p) const { return image.pixelColor(p); }
};

// Keeps the pixel loops within the image. Where the two do not meet, the result is empty, its
// right before its left, and the loops run zero times.
QRect inside(const QImage &image, const QRect &region) { return region.intersected(image.rect()); }

// The colour most of `region` has: the background of what is drawn there.
QColor dominant(const QImage &image, const QRect &region) {
    std::map<QRgb, int> counts;
    const QRect r = inside(image, region);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    // Of two equally frequent colours the one with the lower QRgb value wins, because the map is
    // ordered by it and max_element keeps the first maximum.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor(most->first);
}

// A text against the background of its region: the `count`-th strongest
// pixel, so that a stray pixel or two cannot pass for the text.
Measured text(const QImage &image, const QRect &region, int count = 10) {
    // If the text is missing, each pixel equals this ground and the ratio comes out as 1, too weak
    // for a row that asks for 1.5 or more.
    const QColor ground = dominant(image, region);
    std::vector<std::pair<double, QRgb>> seen;
    const QRect r = inside(image, region);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            seen.emplace_back(contrastRatio(QColor(image.pixel(x, y)), ground), image.pixel(x, y));
    // Also guards the nth_element below, which needs at least `count` entries.
    if (static_cast<int>(seen.size()) < count) return {0, "nothing drawn"};
    // Puts the count-th largest at index count - 1 without sorting the rest: with count 10, nine
    // stronger pixels are passed over and the tenth is reported. Smoothed glyph rims are weaker
    // than the strokes, so they fall behind.
    std::nth_element(seen.begin(), seen.begin() + (count - 1), seen.end(), std::greater<>());
    const auto &[ratio, colour] = seen[static_cast<std::size_t>(count - 1)];
    return {ratio, name(QColor(colour)) + " on " + name(ground)};
}

// An edge: along each probe (a few pixels across the edge at one place)
// its strongest pixel against `ground`; the edge is as strong as its
// weakest place, so a gap in it counts.
Measured edge(const QImage &image, const std::vector<std::vector<QPoint>> &probes, const QColor &ground) {
    // 99 lies above the highest possible ratio, 21, so the first probe always replaces it. With
    // probes whose best pixels reach 4.2, 3.1 and 5.0, the result is 3.1.
    Measured weakest{99, {}};
    for (const std::vector<QPoint> &probe : probes) {
        // 1 is the ratio of two equal colours, so a probe that finds no pixel unlike the ground,
        // or lies wholly outside the image, counts as a gap.
        double best = 1;
        // Each probe must hold at least one point, as front() reads it unchecked.
        QPoint where = probe.front();
        for (const QPoint &p : probe) {
            if (!image.rect().contains(p)) continue;
            const double ratio = contrastRatio(image.pixelColor(p), ground);
            if (ratio > best) best = ratio, where = p;
        }
        if (best < weakest.ratio) {
            // A probe outside the image leaves its first point here, which has no pixel to read.
            const QColor colour = image.rect().contains(where) ? image.pixelColor(where) : QColor();
            weakest = {best, name(colour) + " at (" + std::to_string(where.x()) + "," + std::to_string(where.y()) +
                                 ") on " + name(ground)};
        }
    }
    return weakest;
}

// Probes across the four sides of `box`, two pixels deep from its outside,
// leaving its corners (which a style may round).
std::vector<std::vector<QPoint>> boxProbes(const QRect &box) {
    // QRect's right() and bottom() are the last column and row inside the box. A 14 by 14 box at
    // (4, 4) ends at 17, so x and y each run from 6 to 15 and give 40 probes in all.
    std::vector<std::vector<QPoint>> probes;
    for (int x = box.left() + 2; x <= box.right() - 2; ++x) {
        probes.push_back({{x, box.top()}, {x, box.top() + 1}});
        probes.push_back({{x, box.bottom()}, {x, box.bottom() - 1}});
    }
    for (int y = box.top() + 2; y <= box.bottom() - 2; ++y) {
        probes.push_back({{box.left(), y}, {box.left() + 1, y}});
        probes.push_back({{box.right(), y}, {box.right() - 1, y}});
    }
    return probes;
}

// Probes across the left, right and bottom sides of `box` below `top`.
std::vector<std::vector<QPoint>> sideProbes(const QRect &box, int top) {
    std::vector<std::vector<QPoint>> probes;
    // Stops three pixels short of the bottom, as the loop below does at both ends, to keep clear
    // of the corners.
    for (int y = top; y <= box.bottom() - 3; ++y) {
        probes.push_back({{box.left(), y}, {box.left() + 1, y}});
        probes.push_back({{box.right(), y}, {box.right() - 1, y}});
    }
    for (int x = box.left() + 3; x <= box.right() - 3; ++x)
        probes.push_back({{x, box.bottom()}, {x, box.bottom() - 1}});
    return probes;
}

// Probes across the rim of the circle in `box`, every 15 degrees.
std::vector<std::vector<QPoint>> circleProbes(const QRect &box) {
    std::vector<std::vector<QPoint>> probes;
    // Taken from a QRectF because QRect's own centre is rounded to whole pixels: for a box from 4
    // to 17 this gives 11.0, where QRect would give 10 and shift the probes off the rim.
    const QPointF centre = QRectF(box).center();
    // Only the width is used, so the box has to be square.
    const double radius = box.width() / 2.0;
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double a = degrees * std::numbers::pi / 180;
        std::vector<QPoint> probe;
        // Six points, from half a pixel to three pixels inside the rim, so that a thin or smoothed
        // line is still met. With centre 11.0 and radius 7, the first point at 0 degrees is
        // floor(17.5) = 17, the last column of the box.
        for (double r = radius - 0.5; r >= radius - 3; r -= 0.5)
            probe.emplace_back(static_cast<int>(std::floor(centre.x() + r * std::cos(a))),
                               static_cast<int>(std::floor(centre.y() + r * std::sin(a))));
        probes.push_back(probe);
    }
    return probes;
}

// What changes between two pictures of one region: the `count`-th
// strongest change of a pixel, so that a mark or a frame must change many.
Measured change(const Shot &before, const Shot &after, const QRect &region, int count) {
    std::vector<std::pair<double, QPoint>> seen;
    // The region comes in client coordinates, but the same image pixel is read from both pictures,
    // so both must show the same area: the control may not move or resize between them.
    const QRect r = inside(before.image, before.local(region));
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            seen.emplace_back(contrastRatio(before.at({x, y}), after.at({x, y})), QPoint(x, y));
    // A ratio of 0 fails the row, so a control squeezed to almost nothing does not pass unnoticed.
    if (static_cast<int>(seen.size()) < count) return {0, "region too small"};
    std::nth_element(seen.begin(), seen.begin() + (count - 1), seen.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    // An unchanged pixel has ratio 1, so the result stays at 1 unless at least `count` pixels
    // changed.
    const QPoint p = seen[static_cast<std::size_t>(count - 1)].second;
    return {seen[static_cast<std::size_t>(count - 1)].first,
            std::to_string(count) + "th strongest: " + name(before.at(p)) + " to " + name(after.at(p))};
}

// One line of the table: `measure` runs only when the loop over the rows reaches it, and the part
// passes if its ratio is at least `least`.
struct Row {
    const char *control;
    const char *part;
    double least;
    std::function<Measured()> measure;
};

}  // namespace

// The lighter colour is always on top, so the order of the arguments does not matter and the
// result is at least 1. Black and white give (1 + 0.05) / (0 + 0.05) = 21; the 0.05 also keeps
// black from dividing by zero.
double contrastRatio(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// setColor without a group sets the role for all groups, disabled included. The loop for the
// disabled texts therefore has to come last, or the ordinary colours would overwrite the grey.
QPalette makePalette(const PaletteColours &c) {
    QPalette palette(c.button, c.window);
    palette.setColor(QPalette::WindowText, c.windowText);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.base);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::ButtonText, c.buttonText);
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::HighlightedText, c.highlightedText);
    palette.setColor(QPalette::ToolTipBase, c.highlight);
    palette.setColor(QPalette::ToolTipText, c.highlightedText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    return palette;
}

void ControlsInPalette::expectEveryControlReadable(const std::string &palette) {
    const HWND diffs = item(IDC_DIFFS), byCount = item(IDC_BYCOUNT), elsewhere = item(IDC_AFTER);
    auto *list = widgetAs<ListBoxWidget>(IDC_DIFFS);
    auto *check = widgetAs<ButtonWidget>(IDC_BYCOUNT);
    auto *group = widgetAs<ButtonWidget>(IDC_LOADEDGROUP);
    auto *push = widgetAs<ButtonWidget>(IDC_RESETALL);
    QWidget *label = widgetOf(item(IDC_STATIC));
    // A failed ASSERT returns from this function, so the pointers can be used below without
    // further checks.
    ASSERT_TRUE(list && check && group && push && label);
    // The common ground of all pictures. shot() uses geometry(), which is relative to the parent,
    // so the controls measured must be direct children of this widget.
    QWidget *client = check->parentWidget();

    // A radio button beside the check boxes: the main window has none.
    const platform::PixelRect beside = platform::WindowSystem::current().window(byCount)->rect;
    // Placed 24 pixels right of the check box, at its height and in the same parent, so that the
    // same helpers can picture it.
    const HWND radio = CreateWindow("BUTTON", "&Radio", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_TABSTOP,
                                    beside.x + beside.width + 24, beside.y, 110, beside.height, main(),
                                    static_cast<HMENU>(900), 0, nullptr);
    ASSERT_NE(radio, 0);
    for (const char *line : {"module100\t1  \t00012345\tso\t/usr/lib/module100.so",
                             "module101\t1  \t00012346\tso\t/usr/lib/module101.so",
                             "module102\t1  \t00012347\tso\t/usr/lib/module102.so"})
        SendMessage(diffs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    SendMessage(diffs, LB_SETCURSEL, 1, 0);
    pump();
    auto *round = dynamic_cast<ButtonWidget *>(widgetOf(radio));
    ASSERT_NE(round, nullptr);

    const auto shot = [&](QWidget *control, int margin = 4) {
        // The margin brings some of the surroundings into the picture. At the client area's border
        // it is cut off, and since the origin is taken from the cut rectangle, Shot::local stays
        // right.
        const QRect area = control->geometry().adjusted(-margin, -margin, margin, margin).intersected(client->rect());
        pump();
        // RGB32 gives each pixel the same alpha, so dominant() counts by colour alone.
        return Shot{client->grab(area).toImage().convertToFormat(QImage::Format_RGB32), area.topLeft()};
    };
    // Takes a rectangle in the control's own coordinates, such as labelRect() or indicatorRect(),
    // to the client area's, which Shot::local expects.
    const auto inClient = [&](QWidget *control, const QRect &r) {
        return r.translated(control->mapTo(client, QPoint()));
    };
    const auto focusOn = [&](HWND hwnd) {
        SetFocus(hwnd);
        pump();
    };
    const auto setCheck = [&](HWND hwnd, WORD state) {
        SendMessage(hwnd, BM_SETCHECK, state, 0);
        pump();
    };
    // A control with the focus elsewhere, then with it: what its focus changes.
    const auto focusChange = [&](HWND hwnd, QWidget *control, const QRect &region) {
        // Relies on the focus being elsewhere already; this function hands it back at its end, and
        // the first call finds it there from the focusOn before the table.
        const Shot before = shot(control);
        focusOn(hwnd);
        const Shot after = shot(control);
        focusOn(elsewhere);
        // Twenty pixels have to change, more than a few stray ones but fewer than a frame around a
        // control has.
        return change(before, after, region, 20);
    };
    // Serves the radio button too, which is also a ButtonWidget.
    const auto checkBoxText = [&](ButtonWidget *button) {
        const Shot s = shot(button);
        return text(s.image, s.local(inClient(button, button->labelRect())));
    };
    // Row rectangles are relative to the list's viewport, which may sit inside a frame, so
    // inClient, which starts from the widget's own corner, would not do.
    const auto rowRect = [&](int index) {
        const QRect r = list->rowRect(index);
        return QRect(list->viewport()->mapTo(client, r.topLeft()), r.size());
    };
    focusOn(elsewhere);

    // The functions hold references to this function's locals and helpers, so the table must not
    // outlive the call.
    const std::vector<Row> rows{
        {"static text", "its text", 4.5,
         [&] {
             const Shot s = shot(label, 0);
             return text(s.image, s.image.rect());
         }},
        {"group box", "its title", 4.5,
         [&] {
             const Shot s = shot(group);
             return text(s.image, s.local(inClient(group, group->labelRect())));
         }},
        {"group box", "its frame, a line that groups (seen, lighter than a control's edge)", 1.5,
         [&] {
             // Its sides and bottom, from below the title on.
             const Shot s = shot(group);
             // Starting 8 pixels below the title keeps its letters out of the probes on the sides.
             const int below = s.local(inClient(group, group->labelRect())).bottom() + 8;
             return edge(s.image, sideProbes(s.local(group->geometry()), below), dominant(s.image, s.image.rect()));
         }},
        {"push button", "its label on its face", 4.5,
         [&] {
             const Shot s = shot(push);
             return text(s.image, s.local(inClient(push, push->labelRect())));
         }},
        {"push button", "focus", 3, [&] { return focusChange(item(IDC_RESETALL), push, push->geometry()); }},
        {"list box", "its edge against the window", 3,
         [&] {
             const Shot s = shot(list);
             return edge(s.image, boxProbes(s.local(list->geometry())), dominant(s.image, s.image.rect()));
         }},
        {"list box", "a line", 4.5,
         [&] {
             const Shot s = shot(list);
             return text(s.image, s.local(rowRect(0)));
         }},
        {"list box", "the selected line", 4.5,
         [&] {
             const Shot s = shot(list);
             // The ground is the row's most frequent colour, here the selection bar, so the text
             // is held against the bar and not against the list.
             return text(s.image, s.local(rowRect(1)));
         }},
        {"list box", "the selection against the other lines", 3,
         [&] {
             const Shot s = shot(list);
             // Compares the grounds of the two rows, not their texts: the bar itself must stand
             // out.
             const QColor line = dominant(s.image, s.local(rowRect(0)));
             const QColor selected = dominant(s.image, s.local(rowRect(1)));
             return Measured{contrastRatio(line, selected), name(selected) + " beside " + name(line)};
         }},
        {"list box", "focus on the selected line", 3, [&] { return focusChange(diffs, list, rowRect(1)); }},
        {"check box", "its box's edge against the window", 3,
         [&] {
             // Clears the mark first, so that only the empty box is probed.
             setCheck(byCount, BST_UNCHECKED);
             const Shot s = shot(check);
             return edge(s.image, boxProbes(s.local(inClient(check, check->indicatorRect()))),
                         dominant(s.image, s.image.rect()));
         }},
        {"check box", "its mark in the box", 3,
         [&] {
             setCheck(byCount, BST_UNCHECKED);
             const Shot off = shot(check);
             setCheck(byCount, BST_CHECKED);
             const Shot on = shot(check);
             setCheck(byCount, BST_UNCHECKED);
             // Two pixels are taken off each side, the depth boxProbes looks at, so that a change
             // of the edge cannot pass for the mark.
             return change(off, on, inClient(check, check->indicatorRect().adjusted(2, 2, -2, -2)), 12);
         }},
        {"check box", "its label", 4.5, [&] { return checkBoxText(check); }},
        {"check box", "focus", 3, [&] { return focusChange(byCount, check, check->geometry()); }},
        {"check box, disabled", "its mark, greyed but seen", 1.5,
         [&] {
             // Disabled before both pictures, so that they differ by the mark alone and not by the
             // greying.
             EnableWindow(byCount, FALSE);
             setCheck(byCount, BST_UNCHECKED);
             const Shot off = shot(check);
             setCheck(byCount, BST_CHECKED);
             const Shot on = shot(check);
             setCheck(byCount, BST_UNCHECKED);
             EnableWindow(byCount, TRUE);
             pump();
             return change(off, on, inClient(check, check->indicatorRect().adjusted(2, 2, -2, -2)), 12);
         }},
        {"check box, disabled", "its label, greyed but seen", 1.5,
         [&] {
             EnableWindow(byCount, FALSE);
             pump();
             const Measured seen = checkBoxText(check);
             EnableWindow(byCount, TRUE);
             pump();
             return seen;
         }},
        {"check box, disabled", "its label weaker than when enabled", 1.2,
         [&] {
             const Measured enabled = checkBoxText(check);
             EnableWindow(byCount, FALSE);
             pump();
             const Measured disabled = checkBoxText(check);
             EnableWindow(byCount, TRUE);
             pump();
             // How many times stronger the enabled label is: 12.0 against 4.0 gives 3.0 and
             // passes, 5.0 against 4.5 gives 1.11 and fails. The max keeps a label with nothing
             // drawn, ratio 0, from dividing by zero.
             return Measured{enabled.ratio / std::max(disabled.ratio, 1.0),
                             "enabled " + ratioText(enabled.ratio) + ", disabled " + ratioText(disabled.ratio)};
         }},
        {"radio button", "its circle's edge against the window", 3,
         [&] {
             setCheck(radio, BST_UNCHECKED);
             const Shot s = shot(round);
             // Probed along a circle, because straight sides would miss the rim away from the four
             // points where it touches its box.
             return edge(s.image, circleProbes(s.local(inClient(round, round->indicatorRect()))),
                         dominant(s.image, s.image.rect()));
         }},
        {"radio button", "its dot in the circle", 3,
         [&] {
             setCheck(radio, BST_UNCHECKED);
             const Shot off = shot(round);
             setCheck(radio, BST_CHECKED);
             const Shot on = shot(round);
             setCheck(radio, BST_UNCHECKED);
             return change(off, on, inClient(round, round->indicatorRect().adjusted(2, 2, -2, -2)), 12);
         }},
        {"radio button", "its label", 4.5, [&] { return checkBoxText(round); }},
    };

    // The palette's own pairs, for the reader of a failure.
    const QPalette colours = QApplication::palette();
    // Gathers the passing rows as well, but is printed only if a row fails.
    std::ostringstream table;
    for (const auto &[back, fore, what] : {std::tuple{QPalette::Window, QPalette::WindowText, "WindowText on Window"},
                                           std::tuple{QPalette::Base, QPalette::Text, "Text on Base"},
                                           std::tuple{QPalette::Button, QPalette::ButtonText, "ButtonText on Button"},
                                           std::tuple{QPalette::Highlight, QPalette::HighlightedText,
                                                      "HighlightedText on Highlight"}})
        table << "  the palette's " << what << ": " << name(colours.color(fore)) << " on " << name(colours.color(back))
              << ", " << ratioText(contrastRatio(colours.color(back), colours.color(fore))) << "\n";
    bool failed = false;
    for (const Row &row : rows) {
        const Measured m = row.measure();
        // Written as a negation so that a NaN, which compares false with everything, counts as too
        // weak.
        const bool below = !(m.ratio >= row.least);
        failed |= below;
        table << "  " << row.control << ", " << row.part << ": " << ratioText(m.ratio) << " (at least "
              << ratioText(row.least) << ") " << m.seen << (below ? "   <-- too weak" : "") << "\n";
        // ADD_FAILURE does not leave the function, so one run reports all the weak parts of a
        // palette.
        if (below)
            ADD_FAILURE() << palette << ": " << row.control << ", " << row.part << ": " << ratioText(m.ratio)
                          << ", wanted " << ratioText(row.least) << "; " << m.seen;
    }
    if (failed) std::cout << "What was measured in " << palette << ":\n" << table.str();
}

}  // namespace palette_test
