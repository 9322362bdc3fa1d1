// Stands for the display, keyboard and mouse when the hosted program runs in
// a terminal. Keys: Tab, Shift+Tab, Enter, Space, Escape; Ctrl+C and Alt+F4
// are the close request; a click on the close box too. Uses ncurses, which
// knows each terminal's key sequences, mouse reports and how to restore it.
#include "terminal/terminal_screen.h"

#include <curses.h>
#include <stdio.h>
#include <string.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include "core/ascii.h"
#include "core/termination_signals.h"
#include "terminal/key_bytes.h"
#include "terminal/terminal_layout.h"
#include "windowing/hosted_input.h"
#include "windowing/message_queue.h"
#include "windowing/window_view.h"

namespace {

constexpr int kAltF4Key = KEY_MAX + 1;  // our code for the terminals' Alt+F4 sequences
constexpr int kWaitSliceMs = 100;       // how often a wait looks at pending signals

SCREEN* g_screen = nullptr;
bool g_drawn = false;
unsigned g_drawnRevision = 0;
DialogLayout g_layout;
int g_top = 0;  // where the dialog's top-left cell is in the terminal
int g_left = 0;

// What gives the terminal back from a signal handler, where ncurses can't be
// called: the settings from before the screen, and the bytes that leave it.
struct termios g_shellSettings;
char g_leaveBytes[256];
size_t g_leaveLength = 0;
// Plain ASCII, so the frame reads the same in every terminal and locale.
void DrawRule(int row) {
  mvaddch(row, g_left, '+');
  mvhline(row, g_left + 1, '-', g_layout.width - 2);
  mvaddch(row, g_left + g_layout.width - 1, '+');
}

void DrawFrame() {
  const int bottom = g_top + g_layout.height - 1;
  for (int row = g_top + 1; row < bottom; ++row) {
    mvaddch(row, g_left, '|');
    mvaddch(row, g_left + g_layout.width - 1, '|');
  }
  DrawRule(g_top);
  DrawRule(g_top + 2);
  DrawRule(bottom);
  attron(A_REVERSE);
  mvaddstr(g_top + 1, g_left + 1, g_layout.caption.c_str());
  attroff(A_REVERSE);
}

attr_t ItemAttributes(const CellItem& item) {
  switch (item.style) {
    case CellStyle::Dim: return A_DIM;
    case CellStyle::Reverse: return A_REVERSE;
    case CellStyle::Bold: return A_BOLD;
    case CellStyle::Normal: break;
  }
  return A_NORMAL;
}

void DrawDialog() {
  DrawFrame();
  for (const CellItem& item : g_layout.items) {
    const attr_t attributes = ItemAttributes(item);
    attron(attributes);
    mvaddstr(g_top + item.row, g_left + item.col, item.cells.c_str());
    attroff(attributes);
  }
}

void Draw(bool force) {
  if (g_screen == nullptr || (!force && g_drawn && g_drawnRevision == ScreenRevision())) return;
  g_drawn = true;
  g_drawnRevision = ScreenRevision();
  erase();
  const HWND dialog = ActiveWindow();
  if (dialog != nullptr && LayOutDialog(dialog, &g_layout)) {
    g_top = CentredCell(LINES, g_layout.height);
    g_left = CentredCell(COLS, g_layout.width);
    DrawDialog();
  } else {
    g_layout = DialogLayout();
  }
  refresh();
}

void OnMouse() {
  MEVENT event;
  if (getmouse(&event) != OK || g_layout.dialog == nullptr) return;
  POINT point;
  const CellTarget target = HitTestCell(g_layout, event.y - g_top, event.x - g_left, &point);
  if (target == CellTarget::CloseBox && (event.bstate & (BUTTON1_CLICKED | BUTTON1_RELEASED))) {
    QueueCloseRequest(g_layout.dialog);
  } else if (target == CellTarget::Point) {
    if (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) QueueMouseEvent(point, true);
    if (event.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED)) QueueMouseEvent(point, false);
  }
}

// Escape, or Alt+F4 sent as Escape and F4.
void OnEscape() {
  nodelay(stdscr, TRUE);
  const int next = getch();
  if (next == KEY_F(4)) {
    QueueKeyPress(VK_F4, kAlt);
    return;
  }
  if (next != ERR) ungetch(next);
  QueueKeyPress(VK_ESCAPE);
}

// Queues one key; false when none was waiting. Plain bytes go through the
// key-byte map; ncurses' own codes are handled here.
bool ReadKey() {
  nodelay(stdscr, TRUE);
  const int key = getch();
  KeyAction action;
  switch (key) {
    case ERR: return false;
    case KEY_BTAB: QueueKeyPress(VK_TAB, kShift); break;
    case KEY_ENTER: QueueKeyPress(VK_RETURN); break;
    case kAsciiEscape: OnEscape(); break;
    case kAltF4Key:
    case KEY_F(52): QueueKeyPress(VK_F4, kAlt); break;
    case KEY_MOUSE: OnMouse(); break;
    case KEY_RESIZE: Draw(true); break;
    default:
      if (KeyForByte(key, &action)) QueueKeyAction(action);
      break;
  }
  return true;
}

void PollTerminal(void*, bool wait) {
  for (;;) {
    EndIfTerminationPending();
    Draw(false);
    bool queued = false;
    while (ReadKey()) queued = true;
    if (queued || !wait) return;
    timeout(kWaitSliceMs);
    const int key = getch();
    if (key != ERR) ungetch(key);
  }
}

void RepaintTerminal(void*) {
  EndIfTerminationPending();
  Draw(false);
}

const WindowingHost kTerminalHost = {nullptr, PollTerminal, RepaintTerminal};

void AddLeaveBytes(const char* capabilityName) {
  char name[8];
  snprintf(name, sizeof name, "%s", capabilityName);
  const char* bytes = tigetstr(name);
  if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1)) return;
  const size_t length = strlen(bytes);
  if (length > sizeof g_leaveBytes - g_leaveLength) return;
  memcpy(g_leaveBytes + g_leaveLength, bytes, length);
  g_leaveLength += length;
}

// The screen's way out, noted while ncurses may still be asked: mouse reports
// off, the keypad's normal mode, the normal screen, the cursor, plain text.
void NoteLeaveBytes() {
  g_leaveLength = 0;
  static const char kMouseOff[] = "\033[?1000l\033[?1002l\033[?1006l";
  char mouse[8] = "kmous";
  const char* mouseKey = tigetstr(mouse);
  if (mouseKey != nullptr && mouseKey != reinterpret_cast<char*>(-1)) {
    memcpy(g_leaveBytes, kMouseOff, sizeof kMouseOff - 1);
    g_leaveLength = sizeof kMouseOff - 1;
  }
  for (const char* capability : {"rmkx", "rmcup", "cnorm", "sgr0"}) AddLeaveBytes(capability);
}

// Async-signal-safe: only tcsetattr and write.
void GiveBackAtOnce() {
  if (g_screen == nullptr) return;
  if (write(STDOUT_FILENO, g_leaveBytes, g_leaveLength) < 0) {
    // Nothing more can be done from a handler.
  }
  tcsetattr(STDOUT_FILENO, TCSAFLUSH, &g_shellSettings);
}

// A terminal whose description is known and can move the cursor; a dumb or
// unknown one can't. Asked before the screen is made, which on an unknown
// terminal would fail and keep memory it never gives back.
bool CanDraw() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  char capability[] = "cup";
  const char* move = tigetstr(capability);
  const bool moves = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return moves;
}

}  // namespace

const WindowingHost* StartTerminalScreen() {
  if (!CanDraw()) return nullptr;
  if (tcgetattr(STDOUT_FILENO, &g_shellSettings) != 0) return nullptr;
  set_escdelay(25);
  g_screen = newterm(nullptr, stdout, stdin);
  if (g_screen == nullptr) return nullptr;
  NoteLeaveBytes();
  CatchTerminationSignals(StopTerminalScreen, GiveBackAtOnce);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  mouseinterval(0);
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED, nullptr);
  for (const char* sequence : {"\033[1;3S", "\033\033OS", "\033\033[14~", "\033[14;3~"}) {
    define_key(sequence, kAltF4Key);
  }
  g_drawn = false;
  return &kTerminalHost;
}

void StopTerminalScreen() {
  if (g_screen == nullptr) return;
  endwin();
  delscreen(g_screen);
  g_screen = nullptr;
  g_layout = DialogLayout();
}
