// Sizes from the font in use. The windows were laid out in pixels for one platform's fonts;
// here every edit, grid column, label and fixed-size window takes its specified pixel size as
// a minimum and grows to show the widest value it can hold (and a grid column its heading in
// bold, as a current column's heading is drawn), so that nothing is cut at any font size or
// screen scaling.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace mrs::ui {

// Advance of text in the widget's font, in pixels.
int textAdvance(const QWidget* widget, const QString& text);

// The specified size scaled by the font: specifiedPx times the ratio of the widget's font
// height to the height the layout was drawn for (an 8 pt font, 13 px), never below
// specifiedPx. For positions and sizes of fixed layouts (window sizes, gaps).
int scaledPx(const QWidget* widget, int specifiedPx);

// The outer width at which the widget (edit, combo box, spin box, label, button) shows each
// of texts whole in its contents rectangle (frame, margins and text margins included), never
// less than minimumPx.
int fittedWidth(const QWidget* widget, const QStringList& texts, int minimumPx);

// Fixes the widget's width at fittedWidth.
void fitWidth(QWidget* widget, const QStringList& texts, int minimumPx);

// Sets column `column` of the grid wide enough for each of texts (in the cell font) and for
// its heading in bold (each line of a two-line heading), never less than minimumPx; returns
// the width set.
int fitColumn(QTableWidget* grid, int column, const QStringList& texts, int minimumPx);

// Row heights of the grid from its font, never less than minimumPx; returns the height set.
int fitRows(QTableWidget* grid, int minimumPx);

// Width of the vertical header of the grid fitted to its widest row label (in bold, as the
// current row's label is drawn), never less than minimumPx, and fixed. rowCount: the most rows
// the grid will have (a grid that grows from 1 to 10 rows needs room for "10" from the
// start); -1 takes its rows of now. Returns the width set.
int fitRowHeader(QTableWidget* grid, int minimumPx, int rowCount = -1);

// Fixes the size of the grid so that all its columns (at their widths of now) and `rows` rows
// (at the default row height) show inside its frame without scroll bars, below its headings.
// Call it after fitColumn, fitRows and fitRowHeader. Returns the size set.
QSize fitGridSize(QTableWidget* grid, int rows);

}  // namespace mrs::ui
