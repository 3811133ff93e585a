// The main window's layout: where each control goes for a client size. Pure arithmetic,
// signed 32-bit with division truncating toward zero; negative sizes are kept as they are.
#pragma once
#include <array>

enum class LayoutAction { Move, ColumnWidth };

struct LayoutStep {
    LayoutAction action;
    int nID;                    // the control moved, or the list whose column 0 is set
    int x, y, cx, cy;           // Move: client coordinates and size
    unsigned int nColumnWidth;  // ColumnWidth: the low 16 bits sent with LVM_SETCOLUMNWIDTH
};

constexpr int MAIN_LAYOUT_STEPS = 15;
using MainLayout = std::array<LayoutStep, MAIN_LAYOUT_STEPS>;

// The steps in the order they are applied, for client size cx x cy and the scroll-bar
// width the column formula subtracts.
MainLayout ComputeMainLayout(int cx, int cy, int nScrollBarWidth);

// The smallest window (frame included) the user can size the main window to.
constexpr int MAIN_MIN_TRACK_WIDTH = 400;
constexpr int MAIN_MIN_TRACK_HEIGHT = 400;

// The width of the lists' one column when the main window starts, before the scroll bar's
// width comes off it; the first layout then sets it from the client size.
constexpr int MAIN_INITIAL_COLUMN_WIDTH = 369;
