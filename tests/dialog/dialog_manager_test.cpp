// The dialog manager on test dialogs: which control Tab and Shift+Tab reach,
// and which command each key, click and close request produces.
#include <gtest/gtest.h>

#include <vector>

#include "modules/resource_module.h"
#include "windowing/message_queue.h"
#include "windowing/window_view.h"
#include "windowing_fixture.h"

extern const unsigned char kNavigationResources[];
extern const size_t kNavigationResourcesSize;

namespace {

constexpr int kNavigationDialog = 300;
constexpr int kAllDisabledDialog = 301;
constexpr int kFirst = 201, kDisabled = 202, kNoTabStop = 203, kDefault = 204;

std::vector<int> g_commands;  // the ids of the WM_COMMAND messages the procedure saw

INT_PTR CALLBACK RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND: g_commands.push_back(LOWORD(wParam)); return TRUE;
    default: return FALSE;
  }
}

class DialogManager : public HostedWindowing {
 protected:
  HWND Open(int templateId) {
    g_commands.clear();
    const HINSTANCE tests = RegisterResourceModule(kNavigationResources, kNavigationResourcesSize);
    const HWND dialog =
        CreateDialogParamA(tests, MAKEINTRESOURCEA(templateId), nullptr, RecordingProc, 0);
    ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
  }

  int FocusedId(HWND dialog) {
    WindowView view;
    if (FocusWindow() == dialog) return 0;
    return ViewWindow(FocusWindow(), &view) ? view.id : -1;
  }
};

TEST_F(DialogManager, TabVisitsEnabledTabStopsInTemplateOrder) {
  const HWND dialog = Open(kNavigationDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FocusedId(dialog), kFirst);  // WM_INITDIALOG returned TRUE

  const struct {
    const char* name;
    unsigned modifiers;
    int expectedFocus;
  } steps[] = {
      {"Tab passes the disabled and the non-stop buttons", kNoModifier, kDefault},
      {"Tab", kNoModifier, IDCANCEL},
      {"Tab wraps round", kNoModifier, kFirst},
      {"Shift+Tab wraps back", kShift, IDCANCEL},
      {"Shift+Tab", kShift, kDefault},
      {"Shift+Tab passes them backwards", kShift, kFirst},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    QueueKeyPress(VK_TAB, step.modifiers);
    PumpQueue(dialog);
    EXPECT_EQ(FocusedId(dialog), step.expectedFocus);
  }
  EXPECT_TRUE(g_commands.empty());
}

TEST_F(DialogManager, KeysClicksAndCloseRequestsBecomeCommands) {
  const struct {
    const char* name;
    int focus;  // 0: the dialog itself has the focus
    void (*queue)(HWND dialog);
    std::vector<int> commands;
  } cases[] = {
      {"Enter presses the focused push button",
       kFirst,
       [](HWND) { QueueKeyPress(VK_RETURN); },
       {kFirst}},
      {"Enter without a focused button presses the default",
       0,
       [](HWND) { QueueKeyPress(VK_RETURN); },
       {kDefault}},
      {"Space presses the focused button", kFirst, [](HWND) { QueueKeyPress(VK_SPACE); }, {kFirst}},
      {"Space without a focused button does nothing", 0, [](HWND) { QueueKeyPress(VK_SPACE); }, {}},
      {"Escape is Cancel", kFirst, [](HWND) { QueueKeyPress(VK_ESCAPE); }, {IDCANCEL}},
      {"Alt+F4 is Cancel", kFirst, [](HWND) { QueueKeyPress(VK_F4, kAlt); }, {IDCANCEL}},
      {"F4 alone is nothing", kFirst, [](HWND) { QueueKeyPress(VK_F4); }, {}},
      {"the close box is Cancel",
       kFirst,
       [](HWND dialog) { QueueCloseRequest(dialog); },
       {IDCANCEL}},
      {"WM_CLOSE is Cancel",
       kFirst,
       [](HWND dialog) { PostToQueue(dialog, WM_CLOSE, 0, 0); },
       {IDCANCEL}},
      {"a click presses the button under it",
       kFirst,
       [](HWND dialog) { QueueMouseClick(CentreOf(GetDlgItem(dialog, kNoTabStop))); },
       {kNoTabStop}},
      {"a click on a disabled button does nothing",
       kFirst,
       [](HWND dialog) { QueueMouseClick(CentreOf(GetDlgItem(dialog, kDisabled))); },
       {}},
      {"a press released outside the button does nothing",
       kFirst,
       [](HWND dialog) {
         QueueMouseEvent(CentreOf(GetDlgItem(dialog, kFirst)), true);
         QueueMouseEvent(CentreOf(GetDlgItem(dialog, kDefault)), false);
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const HWND dialog = Open(kNavigationDialog);
    ASSERT_NE(dialog, nullptr);
    SetFocus(c.focus != 0 ? GetDlgItem(dialog, c.focus) : nullptr);
    c.queue(dialog);
    PumpQueue(dialog);
    EXPECT_EQ(g_commands, c.commands);
    EXPECT_NE(FindWindowRecord(dialog), nullptr);
  }
}

// With the default button and Cancel disabled, nothing produces a command.
TEST_F(DialogManager, DisabledDefaultAndCancelButtonsNeverProduceTheirCommands) {
  const HWND dialog = Open(kAllDisabledDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FocusWindow(), dialog);  // no control can take the focus
  QueueKeyPress(VK_RETURN);
  QueueKeyPress(VK_SPACE);
  QueueKeyPress(VK_ESCAPE);
  QueueKeyPress(VK_F4, kAlt);
  QueueCloseRequest(dialog);
  PostToQueue(dialog, WM_CLOSE, 0, 0);
  QueueMouseClick(CentreOf(GetDlgItem(dialog, IDOK)));
  QueueMouseClick(CentreOf(GetDlgItem(dialog, IDCANCEL)));
  PumpQueue(dialog);
  EXPECT_TRUE(g_commands.empty());

  // Disabling the focused button takes the focus away, so Space can't press it.
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  SetFocus(GetDlgItem(dialog, IDOK));
  EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  EXPECT_EQ(FocusWindow(), nullptr);
  QueueKeyPress(VK_SPACE);
  PumpQueue(dialog);
  EXPECT_TRUE(g_commands.empty());
}

// Posted messages and input come out in the order they went in, and the quit
// message only once nothing else waits.
TEST_F(DialogManager, QueueKeepsArrivalOrderAndQuitComesLast) {
  const HWND dialog = Open(kNavigationDialog);
  PostQuitMessage(5);
  PostToQueue(dialog, WM_USER + 1, 0, 0);
  QueueKeyPress(VK_ESCAPE);
  PostToQueue(dialog, WM_USER + 2, 0, 0);
  std::vector<UINT> seen;
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));  // not taken by the peek
  while (GetMessageA(&message, nullptr, 0, 0)) seen.push_back(message.message);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_KEYDOWN, WM_KEYUP, WM_USER + 2}));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 5u);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(DialogManager, CallsOnHandlesThatAreNoWindowFailWithTheWindowsError) {
  const HWND stale = Open(kNavigationDialog);
  ASSERT_TRUE(DestroyWindow(stale));
  const HWND handles[] = {stale, reinterpret_cast<HWND>(0x1234)};
  for (HWND handle : handles) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(handle));
    RECT rect;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(GetWindowRect(handle, &rect));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(GetDlgItem(handle, IDOK), nullptr);
    EXPECT_FALSE(EnableWindow(handle, TRUE));
    EXPECT_EQ(SendMessageA(handle, PBM_GETPOS, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(handle));
    MSG message = {};
    message.hwnd = handle;
    EXPECT_FALSE(IsDialogMessageA(handle, &message));
  }
}

}  // namespace
