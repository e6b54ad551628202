/*
 * Turns stored TColor values into Qt colours, builds the gradient images cells are painted with,
 * and holds the constant table of colour schemes. toQColor reads either a palette role or the
 * three colour bytes. drawVerticalGradient resolves its three colours through toQColor and fills a
 * one-pixel-wide image row by row. colorScheme hands out entries of the table, which is never
 * changed at run time.
 */
#include "ui/grid/qncolorscheme.h"
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <array>

namespace movaro {

void extractRGB(TColor cl, int& red, int& green, int& blue)
{
    // Red is the lowest byte and blue the third; clRed 0x000000FF gives 255, 0, 0. The top byte is
    // ignored.
    red = int(cl & 0xFF);
    green = int((cl >> 8) & 0xFF);
    blue = int((cl >> 16) & 0xFF);
}

QColor toQColor(TColor cl)
{
    // A top byte of 0xFF marks a system colour. Its low byte picks a role of the current
    // application palette, read at each call, so these colours follow palette changes.
    if ((cl & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (cl & 0xFF) {
        case 5: return pal.color(QPalette::Base);              // window
        case 8: return pal.color(QPalette::WindowText);        // window text
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);           // button face
        case 16: return pal.color(QPalette::Dark);             // button shadow
        case 18: return pal.color(QPalette::ButtonText);
        case 20: return pal.color(QPalette::Light);            // button highlight
        default: return QColor(Qt::black);
        }
    }
    // Any other top byte is ignored and the value is read as plain RGB.
    int r, g, b;
    extractRGB(cl, r, g, b);
    return QColor(r, g, b);
}

namespace {

QRgb mix(const QColor& a, const QColor& b, double t)
{
    // Each channel is a linear blend rounded half up: going from 0 to 255 at t 0.5 gives 127.5 +
    // 0.5, which truncates to 128.
    auto ch = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return qRgb(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

} // namespace

QImage drawVerticalGradient(int gHeight, TColor color1, TColor color2, TColor color3, int centerPosition)
{
    // There is always at least one row, so a steps value of 0 or less still gives a one-pixel
    // image.
    const int h = std::max(gHeight, 1);
    QImage img(1, h, QImage::Format_RGB32);
    const QColor c1 = toQColor(color1), c2 = toQColor(color2), c3 = toQColor(color3);
    // centerPosition is clamped to 0..100 percent before it becomes a fraction.
    const double mid = std::clamp(centerPosition, 0, 100) / 100.0;
    // The first band is the start colour and the last the finish colour exactly, so
    // the top and bottom of every cell show the scheme's edge colours.
    for (int y = 0; y < h; ++y) {
        // t runs from 0 on the top row to 1 on the bottom row. With 50 rows and the centre at 50
        // percent, row 0 is color1, row 49 is color3, and row 24 (t about 0.49) is almost color2.
        const double t = h > 1 ? double(y) / (h - 1) : 0.0;
        QRgb px;
        if (t <= mid)
            px = mid > 0 ? mix(c1, c2, t / mid) : c2.rgb();
        else
            px = mid < 1 ? mix(c2, c3, (t - mid) / (1 - mid)) : c2.rgb();
        img.setPixel(0, y, px);
    }
    return img;
}

namespace {

// Every scheme gradient has its centre at 50 percent and 50 bands.
constexpr TQnGradient g(TColor s, TColor c, TColor f) { return TQnGradient{s, c, f, 50, 50}; }

// The selected-cell and multi-selected-row gradients all schemes but Orig share.
constexpr TQnGradient kActive = g(0x00F0CAA6, 0x00FFD7D7, 0x00F0CAA6);
constexpr TQnGradient kSelected = g(0x005BB700, 0x00D7FFAE, 0x005BB700);

// Entries must stay in the order listed in the header, because colorScheme indexes the table
// directly.
constexpr std::array<TQnColorScheme, kColorSchemeCount> kSchemes = {{
    // 0 White
    {g(0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0), kActive, kSelected,
     g(0x00FFFFFF, 0x00F8F2EB, 0x00FFFFFF), g(0x00FFFFFF, 0x00F6EDEA, 0x00FFFFFF)},
    // 1 Orig
    {g(0x00008000, 0x00008000, 0x00BBFFBB), g(0x00FFD7EB, 0x00FF0080, 0x00FFD7EB),
     g(0x00EDB6B6, 0x00F31212, 0x00EDB6B6), g(0x00DAFEFC, 0x000EFAEE, 0x00DAFEFC),
     g(0x00ECD9FF, 0x00B164FF, 0x00ECD9FF)},
    // 2 Yellow
    {g(0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0), kActive, kSelected,
     g(0x0037F3FE, 0x000FC2FF, 0x0037F3FE), g(0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF)},
    // 3 Blue
    {g(0x00AA6432, 0x00C59C86, 0x00AA6432), kActive, kSelected,
     g(0x00F8F2EB, 0x00DFBA88, 0x00F8F2EB), g(0x00DFBA88, 0x00D39A37, 0x00DFBA88)},
    // 4 Light
    {g(0x00CD4F4B, 0x00FF9B9B, 0x00F0FBFF), kActive, kSelected,
     g(0x00FFFFFF, 0x00F3DBD6, 0x00FFFFFF), g(0x00FFFFFF, 0x00C4FFC4, 0x00FFFFFF)},
    // 5 Red
    {g(0x00F2A219, 0x00CF9301, 0x00F2A219), kActive, kSelected,
     g(0x00827EFF, 0x00312BFF, 0x00827EFF), g(0x0087FFC8, 0x0036FFA4, 0x0087FFC8)},
}};

} // namespace

const TQnColorScheme* colorScheme(int index)
{
    // An index outside 0..5 yields nullptr instead of reading past the table.
    return index >= 0 && index < kColorSchemeCount ? &kSchemes[size_t(index)] : nullptr;
}

QFont schemeFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

} // namespace movaro
