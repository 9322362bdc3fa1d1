// Processes sharing one registry.reg: the flock on registry.reg.lock orders
// them and no update is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "child_process.h"
#include "key_path.h"
#include "machine_folder.h"
#include "win32.h"

namespace {

const char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";
const char kSharedSection[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared]\r\n";
const char kKeepLine[] = "\"Keep\"=\"k\"\r\n";
const char kOtherSection[] = "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"Keep\"=\"o\"\r\n";

std::string ValueName(char owner, int i) { return owner + std::to_string(i); }

// Deletes this process's own values (or keys) below Shared one call at a
// time, as the engine does; the number of calls that failed.
int DeleteOwn(char owner, int count, bool keys) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    HKEY key = OpenKeyPath("HKLM\\SOFTWARE\\Shared");
    const std::string name = ValueName(owner, i);
    const LONG status = key == nullptr ? ERROR_FILE_NOT_FOUND
                        : keys         ? RegDeleteKeyA(key, name.c_str())
                                       : RegDeleteValueA(key, name.c_str());
    failures += status == ERROR_SUCCESS ? 0 : 1;
    if (key != nullptr) RegCloseKey(key);
  }
  return failures == 0 ? 0 : 1;
}

TEST(RegistryConcurrency, TwoProcessesDeletingValuesLoseNoUpdate) {
  constexpr int kValuesEach = 100;
  MachineFolder machine;
  std::string text = std::string(kHeader) + kSharedSection;
  for (int i = 0; i < kValuesEach; ++i) {
    for (char owner : {'A', 'B'}) text += "\"" + ValueName(owner, i) + "\"=dword:00000001\r\n";
    if (i == kValuesEach / 2) text += kKeepLine;
  }
  text += kOtherSection;
  machine.WriteRegistry(text);

  const pid_t first = StartInChild([] { return DeleteOwn('A', kValuesEach, false); });
  const pid_t second = StartInChild([] { return DeleteOwn('B', kValuesEach, false); });
  EXPECT_EQ(WaitForChild(first), 0);
  EXPECT_EQ(WaitForChild(second), 0);
  EXPECT_EQ(machine.ReadRegistry(),
            std::string(kHeader) + kSharedSection + kKeepLine + kOtherSection);
}

TEST(RegistryConcurrency, TwoProcessesDeletingKeysLoseNoUpdate) {
  constexpr int kKeysEach = 60;
  MachineFolder machine;
  std::string text = std::string(kHeader) + kSharedSection + kKeepLine;
  for (int i = 0; i < kKeysEach; ++i) {
    for (char owner : {'A', 'B'}) {
      text += std::string("\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared\\") + ValueName(owner, i) +
              "]\r\n\"V\"=dword:00000001\r\n";
    }
  }
  text += kOtherSection;
  machine.WriteRegistry(text);

  const pid_t first = StartInChild([] { return DeleteOwn('A', kKeysEach, true); });
  const pid_t second = StartInChild([] { return DeleteOwn('B', kKeysEach, true); });
  EXPECT_EQ(WaitForChild(first), 0);
  EXPECT_EQ(WaitForChild(second), 0);
  std::string expected = std::string(kHeader) + kSharedSection + kKeepLine;
  for (int i = 0; i < 2 * kKeysEach; ++i) expected += "\r\n";  // the blank lines stay
  EXPECT_EQ(machine.ReadRegistry(), expected + kOtherSection);
}

// Whether a call made in a child waits while this process holds the lock.
TEST(RegistryConcurrency, CallsTakeTheLockBesideTheFile) {
  enum class Call { Open, DeleteValue, DeleteKey };
  struct LockCase {
    const char* name;
    int heldLock;
    Call call;
    bool waits;
  };
  const LockCase cases[] = {
      {"a reader waits for a writer", LOCK_EX, Call::Open, true},
      {"a value deletion waits for a writer", LOCK_EX, Call::DeleteValue, true},
      {"a value deletion waits for a reader", LOCK_SH, Call::DeleteValue, true},
      {"a key deletion waits for a writer", LOCK_EX, Call::DeleteKey, true},
      {"a key deletion waits for a reader", LOCK_SH, Call::DeleteKey, true},
      {"a reader goes beside a reader", LOCK_SH, Call::Open, false},
  };
  for (const LockCase& row : cases) {
    SCOPED_TRACE(row.name);
    MachineFolder machine;
    machine.WriteRegistry(std::string(kHeader) + kSharedSection + kKeepLine);
    const int lock = open((machine.Root() + "/registry.reg.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, row.heldLock), 0);
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const Call call = row.call;
    const pid_t child = StartInChild([&done, lock, call] {
      close(lock);  // the inherited descriptor would share this process's lock
      HKEY key = nullptr;
      const LONG status = call == Call::DeleteValue ? RegDeleteValueA(HKEY_LOCAL_MACHINE, "Nothing")
                          : call == Call::DeleteKey
                              ? RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared\\Nothing")
                              : RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key);
      const char answer = status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? 'y' : 'n';
      return write(done[1], &answer, 1) == 1 ? 0 : 1;
    });
    close(done[1]);
    pollfd waiting{done[0], POLLIN, 0};
    EXPECT_EQ(poll(&waiting, 1, 300), row.waits ? 0 : 1);
    close(lock);
    waiting.revents = 0;
    const int answered = poll(&waiting, 1, 10000);
    EXPECT_EQ(answered, 1);
    if (answered != 1) kill(child, SIGKILL);  // a stuck call fails the case, not the run
    char answer = 0;
    EXPECT_EQ(read(done[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    close(done[0]);
    EXPECT_EQ(WaitForChild(child), 0);
  }
}

}  // namespace
