// The chart object procedure: every operation on a chart block goes through it. It answers
// a 32-bit value whose low word is the result and whose high word is the block handle to
// use from then on, since several messages reallocate the block.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <span>

namespace kvchrt {

constexpr UINT CO_LAYOUT = 1024;
constexpr UINT CO_SETATTR = 1027;
constexpr UINT CO_GETATTR = 1028;
constexpr UINT CO_LOAD = 1029;
constexpr UINT CO_SAVE = 1030;
constexpr UINT CO_MENUSTATE = 1032;

// Attributes of CO_SETATTR and CO_GETATTR.
constexpr int kAttrFace = 0;
constexpr int kAttrSize = 1;
constexpr int kAttrUnderline = 2;
constexpr int kAttrBold = 3;
constexpr int kAttrItalic = 4;
constexpr int kAttrShade = 6;

// Chart commands.
constexpr WORD kCmdChartType = 7074;
constexpr WORD kCmdTitles = 7075;
constexpr WORD kCmdBorder = 7076;
constexpr WORD kCmdDataValues = 7077;
constexpr WORD kCmdScale = 7078;
constexpr WORD kCmdClusterGap = 7079;
constexpr WORD kCmdLegend = 7080;
constexpr WORD kCmdGrid = 7081;
constexpr WORD kCmdSelect = 7082;
constexpr WORD kCmdShades = 7104;

DWORD chartObjectProc(HGLOBAL block, UINT message, WPARAM wParam, LPARAM lParam);

inline WORD object_result(DWORD answer) { return LOWORD(answer); }
inline HGLOBAL object_block(DWORD answer) { return static_cast<HGLOBAL>(HIWORD(answer)); }

// Where the selection's text attribute and shade live in the block; 0 for the scratch
// word outside it (reads fixed values, writes change nothing).
size_t selectedTextAttr(std::span<uint8_t> b);
size_t selectedShadeSlot(std::span<const uint8_t> b, bool reading, bool* cleared_unset);

}  // namespace kvchrt
