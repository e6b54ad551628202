#pragma once
// The grid's colours: TColor values as stored in form files and the six built-in
// colour schemes, and the one-pixel-wide gradient images cells are painted with.
#include <QColor>
#include <QImage>
#include <QtGlobal>

namespace movaro {

// 0x00BBGGRR for an RGB colour (red in the lowest byte), 0xFF0000nn for system colour nn.
using TColor = quint32;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clGray = 0x00808080;
constexpr TColor clSilver = 0x00C0C0C0;
constexpr TColor clLime = 0x0000FF00;

// Splits the three bytes of a colour; a system colour is not resolved first.
void extractRGB(TColor cl, int& red, int& green, int& blue);
// The one place TColor becomes a Qt colour. System colours come from the
// application's palette (window text, window, highlight, ...); an unknown one is black.
QColor toQColor(TColor cl);

// A vertical three-stop gradient: `start` at the top, `center` at `centerPosition`
// percent of the height, `finish` at the bottom, in `steps` bands.
struct TQnGradient {
    TColor start = clWhite;
    TColor center = clWhite;
    TColor finish = clWhite;
    int centerPosition = 50;
    int steps = 50;
};

// The 1 x gHeight image of a gradient; each row is one band. Cells stretch it over
// their height, so no gradient is computed while painting.
QImage drawVerticalGradient(int gHeight, TColor color1, TColor color2, TColor color3, int centerPosition);
inline QImage drawVerticalGradient(const TQnGradient& g)
{
    return drawVerticalGradient(g.steps, g.start, g.center, g.finish, g.centerPosition);
}

// The five gradients of a scheme.
struct TQnColorScheme {
    TQnGradient title;     // title row, indicator column and corner
    TQnGradient active;    // cells in the selected state (the current cell or row)
    TQnGradient selected;  // multi-selected rows
    TQnGradient altRow1;   // rows with an odd record number
    TQnGradient altRow2;   // rows with an even record number
};

constexpr int kColorSchemeCount = 6;
// Scheme 0 White, 1 Orig, 2 Yellow, 3 Blue, 4 Light, 5 Red; nullptr outside 0..5.
const TQnColorScheme* colorScheme(int index);
// Every scheme sets the grid's fonts to this one: Tahoma 8 points, plain.
QFont schemeFont();

} // namespace movaro
