/*
 * Works out colours by their contrast and draws the focus frame. contrastRatio compares the
 * luminances of two colours; readableSelection tests the palette's highlight pair with it, then a
 * bar shifted by groundFor, and falls back on black or white text. groundFor takes its steps
 * through blend.
 */
#include "presentation/qt/painting.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform::qt {

namespace {

double luminance(const QColor &c) {
    const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// `ground` moved away from `text` (toward black behind a lighter text,
// toward white behind a darker) by the least twentieth that lets the text
// read, or as far as it goes.
QColor groundFor(const QColor &ground, const QColor &text) {
    const QColor away = luminance(text) > luminance(ground) ? QColor(Qt::black) : QColor(Qt::white);
    QColor moved = ground;
    // Each step blends from the original ground, so steps don't compound: step 3 is 15% of the
    // way, step 20 is black or white itself.
    for (int step = 1; step <= 20 && contrastRatio(moved, text) < readableContrast; ++step)
        moved = blend(ground, away, step / 20.0);
    return moved;
}

}  // namespace

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    // Larger over smaller, so the order of arguments doesn't matter; black and white give 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blend(const QColor &from, const QColor &to, qreal amount) {
    const auto mix = [amount](float a, float b) { return a + (b - a) * static_cast<float>(amount); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

QColor areaColour(const QWidget *widget) { return widget->palette().color(widget->backgroundRole()); }

QColor areaTextColour(const QStyleOption &option, const QWidget *widget) {
    return option.palette.color(widget->foregroundRole());
}

Selection readableSelection(const QPalette &palette) {
    const QColor bar = palette.color(QPalette::Highlight);
    const QColor text = palette.color(QPalette::HighlightedText);
    if (contrastRatio(bar, text) >= readableContrast) return {bar, text};
    const QColor moved = groundFor(bar, text);
    // Both tests are needed: a bar darkened for its text can sink into a dark Base.
    if (contrastRatio(moved, text) >= readableContrast &&
        contrastRatio(moved, palette.color(QPalette::Base)) >= standingOutContrast)
        return {moved, text};
    const QColor black(Qt::black), white(Qt::white);
    return {bar, contrastRatio(bar, black) >= contrastRatio(bar, white) ? black : white};
}

void drawFocusFrame(QPainter &painter, const QRect &rect, const QColor &colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour, 0);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size each way;
    // without the -1 the right and bottom edges would fall outside `rect`.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace platform::qt
