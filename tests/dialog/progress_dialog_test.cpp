// The program's dialog on the hosted windowing: built from template 101,
// centred, deaf to every way out while the run works and to Cancel after it,
// ended by OK from the keyboard or the mouse.
#include "progress_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/file_call_observer.h"
#include "machine_folder.h"
#include "modules/resource_module.h"
#include "removal_run.h"
#include "resource.h"
#include "run_context.h"
#include "scoped_env.h"
#include "testing/windowing_testing.h"
#include "windowing/message_queue.h"
#include "windowing/window_geometry.h"
#include "windowing/window_tree.h"
#include "windowing/window_view.h"
#include "windowing_fixture.h"

extern const unsigned char kNavigationResources[];
extern const size_t kNavigationResourcesSize;

namespace {

constexpr char kInstallDir[] = "C:\\Apps\\Marlith";

struct NamedInput {
  const char* name;
  std::function<void(HWND dialog)> queue;
};

// The ways out that the dialog must ignore: Cancel, the close box, Alt+F4.
const std::vector<NamedInput>& CancelInputs() {
  static const std::vector<NamedInput> inputs = {
      {"Escape", [](HWND) { QueueKeyPress(VK_ESCAPE); }},
      {"close request", [](HWND dialog) { QueueCloseRequest(dialog); }},
      {"WM_CLOSE", [](HWND dialog) { PostToQueue(dialog, WM_CLOSE, 0, 0); }},
      {"SC_CLOSE", [](HWND dialog) { PostToQueue(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4", [](HWND) { QueueKeyPress(VK_F4, kAlt); }},
  };
  return inputs;
}

// The ways to press OK.
const std::vector<NamedInput>& OkInputs() {
  static const std::vector<NamedInput> inputs = {
      {"Enter", [](HWND) { QueueKeyPress(VK_RETURN); }},
      {"Space", [](HWND) { QueueKeyPress(VK_SPACE); }},
      {"click on OK", [](HWND dialog) { QueueMouseClick(CentreOf(GetDlgItem(dialog, IDOK))); }},
  };
  return inputs;
}

bool IsEnabled(HWND window) {
  WindowView view;
  return ViewWindow(window, &view) && view.enabled;
}

int BarPosition(HWND dialog) {
  return static_cast<int>(SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_GETPOS, 0, 0));
}

std::string StaticText(HWND dialog) {
  char text[64];
  SendMessageA(GetDlgItem(dialog, IDC_STATIC), WM_GETTEXT, sizeof text,
               reinterpret_cast<LPARAM>(text));
  return text;
}

// A sink that wraps the dialog's SetProgress and PumpPending, queues input
// before the pump at the chosen rows and notes what the dialog looked like.
struct RecordingSink {
  HWND dialog = nullptr;
  std::vector<unsigned> inputRows;
  std::function<void(HWND)> input;
  std::vector<int> positions;  // the bar after every SetProgress
  unsigned pumps = 0;
  bool okEverEnabled = false;
  bool quitEverPending = false;

  static void SetProgressAndRead(void* state, int position) {
    RecordingSink& self = *static_cast<RecordingSink*>(state);
    SetProgress(position);
    self.positions.push_back(BarPosition(self.dialog));
  }

  static void Pump(void* state) {
    RecordingSink& self = *static_cast<RecordingSink*>(state);
    for (unsigned row : self.inputRows) {
      if (row == self.pumps && self.input) self.input(self.dialog);
    }
    ++self.pumps;
    PumpPending();
    self.okEverEnabled |= IsEnabled(GetDlgItem(self.dialog, IDOK));
    self.quitEverPending |= QuitPending();
  }

  ProgressSink Sink() { return ProgressSink{this, SetProgressAndRead, Pump}; }
};

class ProgressDialog : public HostedWindowing {
 protected:
  void SetUp() override {
    HostedWindowing::SetUp();
    machine_ = std::make_unique<MachineFolder>();
    machine_->AddAll(PackageFiles(kInstallDir));
    machine_->WriteRegistry(StandardRegistryText());
  }

  // The machine goes first, so that a test that sets up again gets its own
  // MARLUN_MACHINE and not the one the old folder puts back.
  void TearDown() override {
    machine_.reset();
    HostedWindowing::TearDown();
  }

  HWND Open() {
    InitCommonControls();
    OpenProgressDialog(module, SW_SHOWDEFAULT);
    return ActiveWindow();
  }

  void Run(RecordingSink& sink) {
    sink.dialog = ActiveWindow();
    RunRemoval(BuildRunContext(kInstallDir), sink.Sink());
  }

  std::unique_ptr<MachineFolder> machine_;
};

TEST_F(ProgressDialog, CreationFailsWithoutCommonControls) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(
      CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_UNINSTALL), nullptr, ProgressDialogProc, 0),
      nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(TopLevelWindows().size(), 0u);

  InitCommonControls();
  EXPECT_NE(
      CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_UNINSTALL), nullptr, ProgressDialogProc, 0),
      nullptr);
}

// 127 x 68 dialog units at base units 6 x 13 are a 191 x 111 client; the
// frame (3 px) and caption (18 px) make the window 197 x 135.
TEST_F(ProgressDialog, OpensCentredOnTheScreenInTheTemplatesPixels) {
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  WindowView view;
  ASSERT_TRUE(ViewWindow(dialog, &view));
  EXPECT_TRUE(view.visible);
  EXPECT_EQ(view.text, "Uninstall MARLITH");
  EXPECT_EQ(view.rect.right - view.rect.left, 197);
  EXPECT_EQ(view.rect.bottom - view.rect.top, 135);
  EXPECT_EQ(view.rect.left, (kScreenWidth - 197) / 2);
  EXPECT_EQ(view.rect.top, (kScreenHeight - 135) / 2);
  EXPECT_EQ(view.client.right - view.client.left, 191);
  EXPECT_EQ(view.client.bottom - view.client.top, 111);

  const struct {
    int id;
    RECT client;  // in the dialog's client pixels
  } controls[] = {
      {IDOK, {105, 76, 180, 99}},
      {IDC_PROGRESS, {23, 36, 170, 54}},
      {IDC_STATIC, {11, 11, 172, 26}},
  };
  for (const auto& control : controls) {
    SCOPED_TRACE(control.id);
    WindowView child;
    ASSERT_TRUE(ViewWindow(GetDlgItem(dialog, control.id), &child));
    EXPECT_EQ(child.rect.left - view.client.left, control.client.left);
    EXPECT_EQ(child.rect.top - view.client.top, control.client.top);
    EXPECT_EQ(child.rect.right - view.client.left, control.client.right);
    EXPECT_EQ(child.rect.bottom - view.client.top, control.client.bottom);
  }
  EXPECT_FALSE(IsEnabled(GetDlgItem(dialog, IDOK)));
  EXPECT_EQ(BarPosition(dialog), 0);
}

TEST_F(ProgressDialog, BarReadsZeroThenEachRowThenHundredWithOkFocused) {
  const HWND dialog = Open();
  RecordingSink sink;
  Run(sink);
  ASSERT_EQ(sink.positions.size(), 55u);  // before the rows, after each of 53, at the end
  EXPECT_EQ(sink.positions.front(), 0);
  EXPECT_EQ(sink.positions[53], 98);  // after the last row
  EXPECT_FALSE(sink.okEverEnabled);

  EnableOk();
  const HWND ok = GetDlgItem(dialog, IDOK);
  EXPECT_EQ(BarPosition(dialog), 100);
  EXPECT_TRUE(IsEnabled(ok));
  EXPECT_EQ(FocusWindow(), ok);
  EXPECT_EQ(StaticText(dialog), "Uninstalling MARLITH...");
}

// Whatever arrives while the rows run, OK stays disabled, nothing quits,
// and the dialog still ends normally afterwards.
TEST_F(ProgressDialog, DuringTheRunNoInputEndsOrEnablesAnything) {
  std::vector<NamedInput> inputs = CancelInputs();
  for (const NamedInput& input : OkInputs()) inputs.push_back(input);
  for (const NamedInput& input : inputs) {
    SCOPED_TRACE(input.name);
    TearDown();
    SetUp();
    const HWND dialog = Open();
    RecordingSink sink;
    sink.inputRows = {0, 26, 52};
    sink.input = input.queue;
    Run(sink);
    EXPECT_FALSE(sink.okEverEnabled);
    EXPECT_FALSE(sink.quitEverPending);
    EXPECT_NE(FindWindowRecord(dialog), nullptr);
    EXPECT_EQ(StaticText(dialog), "Uninstalling MARLITH...");

    EnableOk();
    waitSteps = {[] { QueueKeyPress(VK_RETURN); }};
    EXPECT_EQ(WaitForOk(), 0);
    EXPECT_EQ(waits, 1);
  }
}

// After the run Cancel still changes nothing: the program waits again with OK
// enabled and focused; then each way of pressing OK ends it with 0.
TEST_F(ProgressDialog, AfterTheRunCancelIsIgnoredAndOkEndsWithZero) {
  for (const NamedInput& press : OkInputs()) {
    SCOPED_TRACE(press.name);
    TearDown();
    SetUp();
    const HWND dialog = Open();
    RecordingSink sink;
    Run(sink);
    EnableOk();
    bool checked = false;
    waitSteps = {
        [dialog] {
          for (const NamedInput& cancel : CancelInputs()) cancel.queue(dialog);
        },
        [dialog, &press, &checked] {
          const HWND ok = GetDlgItem(dialog, IDOK);
          EXPECT_TRUE(IsEnabled(ok));
          EXPECT_EQ(FocusWindow(), ok);
          EXPECT_EQ(BarPosition(dialog), 100);
          EXPECT_EQ(StaticText(dialog), "Uninstalling MARLITH...");
          checked = true;
          press.queue(dialog);
        },
    };
    EXPECT_EQ(WaitForOk(), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(FindWindowRecord(dialog), nullptr);  // destroyed before the result
  }
}

// A quit message posted while the rows run stays queued through every later
// pump: the final wait then ends with its code at once, without waiting.
TEST_F(ProgressDialog, QuitPostedDuringTheRunStaysQueued) {
  const HWND dialog = Open();
  RecordingSink sink;
  sink.inputRows = {10};
  sink.input = [](HWND window) {
    PostToQueue(window, WM_KEYDOWN, VK_ESCAPE, 0);
    PostQuitMessage(7);
  };
  Run(sink);
  EXPECT_TRUE(sink.quitEverPending);
  EXPECT_TRUE(QuitPending());
  EXPECT_EQ(sink.pumps, 53u);
  EnableOk();
  EXPECT_EQ(WaitForOk(), 7);
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(FindWindowRecord(dialog), nullptr);
}

// The whole program entry in-process: the package goes on wherever it runs;
// where a user may see the dialog the program waits until Enter ends it with
// 0, where no one can (a station no one sees, a hidden start, session 0 from
// Vista on), it ends by itself with 0. An answer that can't be had counts as seen.
TEST_F(ProgressDialog, WinMainRemovesThePackageAndWaitsForOkUnlessNoOneSees) {
  struct WindowsVersion {
    BYTE major, minor;
    WORD build;
  };
  const WindowsVersion windows10 = {10, 0, 19045}, vista = {6, 0, 6002}, xp = {5, 1, 2600},
                       server2003 = {5, 2, 3790};
  const struct {
    const char* name;
    TestStation station;
    int showState;
    TestSession session;
    WindowsVersion version;
    int waits;
  } cases[] = {
      {"visible station", TestStation::Visible, SW_SHOWDEFAULT, TestSession::User, windows10, 1},
      {"station that can't be asked", TestStation::Unanswered, SW_SHOWDEFAULT, TestSession::User,
       windows10, 1},
      {"station no one sees", TestStation::Unseen, SW_SHOWDEFAULT, TestSession::User, windows10, 0},
      {"started minimised", TestStation::Visible, SW_SHOWMINNOACTIVE, TestSession::User, windows10,
       1},
      {"started hidden", TestStation::Visible, SW_HIDE, TestSession::User, windows10, 0},
      {"show state 12, refused", TestStation::Visible, 12, TestSession::User, windows10, 0},
      {"show state 65535, refused", TestStation::Visible, 65535, TestSession::User, windows10, 0},
      {"session 0 of Windows 10", TestStation::Visible, SW_SHOWDEFAULT, TestSession::Zero,
       windows10, 0},
      {"session 0 of Vista", TestStation::Visible, SW_SHOWDEFAULT, TestSession::Zero, vista, 0},
      {"session 0 of XP, the console", TestStation::Visible, SW_SHOWDEFAULT, TestSession::Zero, xp,
       1},
      {"session 0 of 2003, the console", TestStation::Visible, SW_SHOWDEFAULT, TestSession::Zero,
       server2003, 1},
      {"session 1 of Vista", TestStation::Visible, SW_SHOWDEFAULT, TestSession::User, vista, 1},
      {"session that can't be asked", TestStation::Visible, SW_SHOWDEFAULT, TestSession::Unanswered,
       windows10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SetTestStation(c.station);
    SetTestSession(c.session);
    SetTestWindowsVersion(c.version.major, c.version.minor, c.version.build);
    waitSteps = {[] { QueueKeyPress(VK_RETURN); }};
    char tail[] = "C:\\Apps\\Marlith";
    EXPECT_EQ(WinMain(module, nullptr, tail, c.showState), 0);
    EXPECT_EQ(waits, c.waits);
    EXPECT_FALSE(machine_->Exists(kInstallDir));
    EXPECT_TRUE(TopLevelWindows().empty());  // destroyed before the result
  }
}

// Where Windows offers RedirectionGuard the entry enforces it (not only
// audits it) before any file call, so the process follows no link a
// non-administrator made.
TEST_F(ProgressDialog, WinMainEnforcesRedirectionGuardBeforeAnyFileCall) {
  std::vector<std::string> calls;
  SetFileCallObserver(
      [](void* state, const char* call, const char* path) {
        static_cast<std::vector<std::string>*>(state)->push_back(std::string(call) + path);
      },
      &calls);
  waitSteps = {[] { QueueKeyPress(VK_RETURN); }};
  char tail[] = "C:\\Apps\\Marlith";
  EXPECT_EQ(WinMain(module, nullptr, tail, SW_SHOWDEFAULT), 0);
  SetFileCallObserver(nullptr, nullptr);
  ASSERT_GT(calls.size(), 1u);
  EXPECT_EQ(calls[0], "SetProcessMitigationPolicy enforce");
  EXPECT_FALSE(machine_->Exists(kInstallDir));
}

// Another program that posts to the dialog without pause, one message each
// time the queue is looked at, until it has posted `limit` of them.
struct Flood {
  HWND dialog = nullptr;
  unsigned posted = 0;
  unsigned limit = 0;

  // A wait after the flood means the program waits for an OK no one gives.
  static void Poll(void* state, bool wait) {
    Flood& self = *static_cast<Flood*>(state);
    if (self.posted >= self.limit) {
      if (wait) PostQuitMessage(kStarvedExitCode);
      return;
    }
    ++self.posted;
    PostToQueue(self.dialog != nullptr ? self.dialog : ActiveWindow(), WM_USER, 0, 0);
  }
  WindowingHost Host() { return WindowingHost{this, Poll, nullptr}; }
};

// More than any bound of PumpPending's could let through in a run: a flood
// that ends before the program does has held it up.
constexpr unsigned kFloodLimit = 200000;

// PumpPending handles a queue of the usual sort whole, and returns however
// many messages keep arriving.
TEST_F(ProgressDialog, PumpPendingReturnsWhileMessagesKeepArriving) {
  const HWND dialog = Open();
  for (int i = 0; i < 200; ++i) PostToQueue(dialog, WM_USER, 0, 0);
  PumpPending();
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));

  Flood flood;
  flood.dialog = dialog;
  flood.limit = kFloodLimit;
  const WindowingHost host = flood.Host();
  SetWindowingHost(&host);
  PumpPending();
  EXPECT_LT(flood.posted, kFloodLimit / 2);
  SetWindowingHost(nullptr);
}

// On a station no one sees, the rows all run and the program ends by itself
// while another program keeps posting to its dialog.
TEST_F(ProgressDialog, WinMainEndsByItselfDuringAFloodWhereNoOneSees) {
  Flood flood;
  flood.limit = kFloodLimit;
  const WindowingHost host = flood.Host();
  SetWindowingHost(&host);
  SetTestStation(TestStation::Unseen);
  char tail[] = "C:\\Apps\\Marlith";
  EXPECT_EQ(WinMain(module, nullptr, tail, SW_SHOWDEFAULT), 0);
  EXPECT_LT(flood.posted, kFloodLimit / 2);
  EXPECT_FALSE(machine_->Exists(kInstallDir));
  EXPECT_TRUE(TopLevelWindows().empty());
  SetWindowingHost(nullptr);
}

// When no dialog can be made, the rows still run and the program ends with 1
// at once: no OK could ever end its wait.
TEST_F(ProgressDialog, WinMainWithoutADialogRunsTheRowsAndEndsWithOne) {
  const std::string tooLongWindowsDir = "C:\\" + std::string(300, 'w');
  const struct {
    const char* name;
    const char* windir;  // a system directory too long for the common controls' path
    bool otherModule;    // resources without template 101
  } cases[] = {
      {"common controls not found", tooLongWindowsDir.c_str(), false},
      {"no template 101", nullptr, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TearDown();
    machine_.reset();  // the new machine folder must not restore the old one's name
    SetUp();
    ScopedEnv windir("windir", row.windir);
    const HINSTANCE instance =
        row.otherModule ? RegisterResourceModule(kNavigationResources, kNavigationResourcesSize)
                        : module;
    char tail[] = "C:\\Apps\\Marlith";
    EXPECT_EQ(WinMain(instance, nullptr, tail, SW_SHOWDEFAULT), 1);
    EXPECT_FALSE(machine_->Exists(kInstallDir));
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(TopLevelWindows().empty());
  }
}

TEST(CentredOrigin, TruncatesTowardZero) {
  const struct {
    const char* name;
    int screenWidth, screenHeight, width, height;
    LONG x, y;
  } cases[] = {
      {"200 x 100 on 1024 x 768", 1024, 768, 200, 100, 412, 334},
      {"the dialog's 197 x 135", 1024, 768, 197, 135, 413, 316},
      {"one wider than the screen", 1024, 768, 1025, 100, 0, 334},
      {"three wider and taller", 1024, 768, 1027, 771, -1, -1},
      {"exactly the screen", 1024, 768, 1024, 768, 0, 0},
      {"odd leftover rounds down", 1025, 769, 200, 100, 412, 334},
      {"much larger than the screen", 640, 480, 2000, 1000, -680, -260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const POINT origin = CentredOrigin(c.screenWidth, c.screenHeight, c.width, c.height);
    EXPECT_EQ(origin.x, c.x);
    EXPECT_EQ(origin.y, c.y);
  }
}

}  // namespace
