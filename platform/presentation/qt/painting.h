// What the widgets share in painting: colours from the palette's pairs,
// and the focus frame.
//
// Each part is drawn in the role meant for it and its text in that role's
// partner (Window and WindowText, Base and Text, Button and ButtonText,
// Highlight and HighlightedText), so that a palette whose pairs read keeps
// every part readable, light, dark or high contrast.  A control sits on its
// parent's area (a window of the window colour has a client area of Base,
// others of Window) and what it draws straight on that area takes the
// area's pair, which QWidget gives as backgroundRole() and foregroundRole().
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QStyleOption>

class QPainter;
class QWidget;

namespace platform::qt {

// Text reads against its ground from this contrast on, and a control's
// edge or a state's mark stands out from what is around it (WCAG's
// thresholds, by its contrast ratio).
inline constexpr double readableContrast = 4.5;
inline constexpr double standingOutContrast = 3.0;

// WCAG's contrast ratio of two colours, from 1 (the same) to 21.
double contrastRatio(const QColor &a, const QColor &b);

// `amount` of the way from `from` to `to`.
QColor blend(const QColor &from, const QColor &to, qreal amount);

// The colour of the area `widget` sits on, as the area is drawn.
QColor areaColour(const QWidget *widget);
// The text on that area, in the option's state (greyed when disabled).
QColor areaTextColour(const QStyleOption &option, const QWidget *widget);

// The selected line of a list: its bar and its text.
struct Selection {
    QColor bar;
    QColor text;
};
// The palette's Highlight and HighlightedText where they read together.
// Where they do not (Fusion's own light palette holds white on #308cc6 at
// 3.7:1), the bar is taken darker behind a light text, lighter behind a
// dark one, as far as the text needs, if it still stands out from the
// other lines (Base); else the bar stays and its text is black or white,
// whichever reads on it (a light text on a mid blue over dark fields,
// Fusion's dark palette, leaves no bar between).
Selection readableSelection(const QPalette &palette);

// The focus frame the platform draws around what has the focus: a dotted
// rectangle of `colour` just inside `rect`, in the text colour of what it
// marks.  The style's own frame is a faint tint of the highlight, which on
// a selected line or in a dark palette can hardly be seen.
void drawFocusFrame(QPainter &painter, const QRect &rect, const QColor &colour);

}  // namespace platform::qt
