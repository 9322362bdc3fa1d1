// The program's dialog as the terminal draws it: where each control lands in
// cells, how the bar and OK's states read, and what a click on a cell means.
#include "terminal/terminal_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/progress_control.h"
#include "machine_folder.h"
#include "progress_dialog.h"
#include "resource.h"
#include "windowing_fixture.h"

namespace {

class TerminalLayout : public HostedWindowing {
 protected:
  HWND Open() {
    InitCommonControls();
    OpenProgressDialog(module, SW_SHOWDEFAULT);
    return ActiveWindow();
  }

  // A template's ids are 16-bit: IDC_STATIC (-1) is 0xFFFF there.
  static const CellItem* Item(const DialogLayout& layout, int id) {
    for (const CellItem& item : layout.items) {
      if (static_cast<WORD>(item.window.id) == static_cast<WORD>(id)) return &item;
    }
    return nullptr;
  }

  MachineFolder machine_;
};

TEST_F(TerminalLayout, DialogTakesOneCellPerBaseUnit) {
  const HWND dialog = Open();
  DialogLayout layout;
  ASSERT_TRUE(LayOutDialog(dialog, &layout));
  EXPECT_EQ(layout.width, 34);   // 191 px in 6 px cells, and two borders
  EXPECT_EQ(layout.height, 13);  // 111 px in 13 px cells, border, caption, rule, border
  EXPECT_EQ(layout.caption, " Uninstall MARLITH           [x]");

  const struct {
    int id;
    int row, col, width;
    const char* cells;
  } expected[] = {
      {IDC_STATIC, 4, 3, 27, "Uninstalling MARLITH...    "},
      {IDC_PROGRESS, 6, 5, 24, "[......................]"},
      {IDOK, 9, 19, 12, "(    OK    )"},
  };
  for (const auto& want : expected) {
    SCOPED_TRACE(want.cells);
    const CellItem* item = Item(layout, want.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->row, want.row);
    EXPECT_EQ(item->col, want.col);
    EXPECT_EQ(item->width, want.width);
    EXPECT_EQ(item->cells, want.cells);
  }
}

TEST_F(TerminalLayout, BarAndOkShowTheirState) {
  const HWND dialog = Open();
  const struct {
    const char* name;
    int position;
    bool okEnabled;
    const char* bar;
    const char* ok;
    CellStyle okStyle;
  } cases[] = {
      {"start", 0, false, "[......................]", "(    OK    )", CellStyle::Dim},
      {"half way", 50, false, "[###########...........]", "(    OK    )", CellStyle::Dim},
      {"after the last row", 98, false, "[#####################.]", "(    OK    )", CellStyle::Dim},
      {"done", 100, true, "[######################]", "[>   OK   <]", CellStyle::Bold},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgress(c.position);
    if (c.okEnabled) EnableOk();
    DialogLayout layout;
    ASSERT_TRUE(LayOutDialog(dialog, &layout));
    EXPECT_EQ(Item(layout, IDC_PROGRESS)->cells, c.bar);
    EXPECT_EQ(Item(layout, IDOK)->cells, c.ok);
    EXPECT_EQ(Item(layout, IDOK)->style, c.okStyle);
    EXPECT_EQ(Item(layout, IDC_PROGRESS)->style, CellStyle::Normal);
  }
  // Held down by Space it shows reversed, as long as it is held.
  const HWND ok = GetDlgItem(dialog, IDOK);
  DialogLayout layout;
  SendMessageA(ok, WM_KEYDOWN, VK_SPACE, 0);
  ASSERT_TRUE(LayOutDialog(dialog, &layout));
  EXPECT_EQ(Item(layout, IDOK)->style, CellStyle::Reverse);
  SetFocus(nullptr);  // losing the focus lets it go without a click
  ASSERT_TRUE(LayOutDialog(dialog, &layout));
  EXPECT_EQ(Item(layout, IDOK)->cells, "[    OK    ]");
  EXPECT_EQ(Item(layout, IDOK)->style, CellStyle::Normal);
}

// A class's procedure called on a window of another class finds no state of
// its own there, makes none, and leaves the other's alone (under ASan: reads
// nothing past it).
TEST_F(TerminalLayout, AClassFindsNoStateInAnotherClasssWindow) {
  const HWND dialog = Open();
  EnableOk();
  const HWND ok = GetDlgItem(dialog, IDOK);
  EXPECT_EQ(ProgressWindowProc(ok, PBM_SETPOS, 50, 0), 0);
  SendMessageA(ok, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(ProgressWindowProc(ok, PBM_GETPOS, 0, 0), 0);
  DialogLayout layout;
  ASSERT_TRUE(LayOutDialog(dialog, &layout));
  EXPECT_EQ(Item(layout, IDOK)->style, CellStyle::Reverse);
}

// A click on OK's cells reaches OK as a click in pixels, and ends the wait.
TEST_F(TerminalLayout, ClicksOnCellsHitWhatIsDrawnThere) {
  const HWND dialog = Open();
  EnableOk();
  DialogLayout layout;
  ASSERT_TRUE(LayOutDialog(dialog, &layout));
  POINT point;
  EXPECT_EQ(HitTestCell(layout, 1, 30, &point), CellTarget::CloseBox);
  EXPECT_EQ(HitTestCell(layout, 0, 5, &point), CellTarget::None);
  EXPECT_EQ(HitTestCell(layout, 12, 5, &point), CellTarget::None);
  const CellItem* ok = Item(layout, IDOK);
  ASSERT_NE(ok, nullptr);
  for (int col : {ok->col, ok->col + ok->width - 1}) {
    SCOPED_TRACE(col);
    ASSERT_EQ(HitTestCell(layout, ok->row, col, &point), CellTarget::Point);
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, IDOK), &rect);
    EXPECT_TRUE(point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
                point.y < rect.bottom);
  }
  waitSteps = {[point] { QueueMouseClick(point); }};
  EXPECT_EQ(WaitForOk(), 0);
}

TEST(CentredCell, CentresOrStartsAtZero) {
  const struct {
    int available, size, expected;
  } cases[] = {{80, 34, 23}, {81, 34, 23}, {34, 34, 0}, {20, 34, 0}, {0, 13, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.available);
    EXPECT_EQ(CentredCell(c.available, c.size), c.expected);
  }
}

}  // namespace
