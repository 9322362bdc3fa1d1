// The registry's system calls, each passed on between two moments that may act.
#include "staged_syscalls.h"

#include <signal.h>

#include <type_traits>
#include <utility>

namespace {

RegistrySyscalls g_passedOn;
int g_moments = 0;
int g_actAt = 0;
std::function<void()> g_action;
std::vector<std::string> g_calls;

// Each entry's name, for the list of calls.
template <auto Entry>
const char* g_entryName = nullptr;

void PassMoment() {
  if (++g_moments != g_actAt) return;
  const std::function<void()> action = std::move(g_action);
  g_actAt = 0;
  if (action) action();
}

// A call's entry and the names it is given, as "fstatat registry.reg".
template <typename Argument>
void AddName(std::string*, Argument) {}
void AddName(std::string* call, const char* name) {
  *call += ' ';
  *call += name;
}

template <typename Function>
struct Staged;

// The entry's own call between a moment before it and one after it.
template <typename Result, typename... Arguments>
struct Staged<Result (*)(Arguments...)> {
  template <Result (*RegistrySyscalls::*Entry)(Arguments...)>
  static Result Call(Arguments... arguments) {
    std::string call = g_entryName<Entry>;
    (AddName(&call, arguments), ...);
    g_calls.push_back(call);
    PassMoment();
    const Result result = (g_passedOn.*Entry)(arguments...);
    PassMoment();
    return result;
  }
};

// The table's entry replaced by its staged call, under its name.
template <auto Entry>
void Stage(const char* name) {
  using Function = std::remove_reference_t<decltype(g_registrySyscalls.*Entry)>;
  g_entryName<Entry> = name;
  g_registrySyscalls.*Entry = &Staged<Function>::template Call<Entry>;
}

void StartCounting(int moment, std::function<void()> action) {
  g_moments = 0;
  g_calls.clear();
  g_actAt = moment;
  g_action = std::move(action);
}

}  // namespace

StagedSyscalls::StagedSyscalls() {
  g_passedOn = Real();
  Stage<&RegistrySyscalls::fstat>("fstat");
  Stage<&RegistrySyscalls::fstatat>("fstatat");
  Stage<&RegistrySyscalls::faccessat>("faccessat");
  Stage<&RegistrySyscalls::fsync>("fsync");
  Stage<&RegistrySyscalls::linkat>("linkat");
  Stage<&RegistrySyscalls::renameat>("renameat");
  Stage<&RegistrySyscalls::setLease>("setLease");
  Stage<&RegistrySyscalls::getLease>("getLease");
  Stage<&RegistrySyscalls::fstatfs>("fstatfs");
  StartCounting(0, nullptr);
}

int StagedSyscalls::Moments() { return g_moments; }

const std::vector<std::string>& StagedSyscalls::Calls() { return g_calls; }

void StagedSyscalls::ActAt(int moment, std::function<void()> action) {
  StartCounting(moment, std::move(action));
}

void StagedSyscalls::KillAt(int moment) {
  StartCounting(moment, [] { raise(SIGKILL); });
}
