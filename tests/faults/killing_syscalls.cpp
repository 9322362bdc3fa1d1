// The registry's system calls, each passed on between two moments that may kill.
#include "killing_syscalls.h"

#include <signal.h>

#include <type_traits>

namespace {

RegistrySyscalls g_passedOn;
int g_moments = 0;
int g_killAt = 0;

void PassMoment() {
  if (++g_moments == g_killAt) raise(SIGKILL);
}

template <typename Function>
struct Staged;

// The entry's own call between a moment before it and one after it.
template <typename Result, typename... Arguments>
struct Staged<Result (*)(Arguments...)> {
  template <Result (*RegistrySyscalls::*Entry)(Arguments...)>
  static Result Call(Arguments... arguments) {
    PassMoment();
    const Result result = (g_passedOn.*Entry)(arguments...);
    PassMoment();
    return result;
  }
};

// The table's entry replaced by its staged call.
template <auto Entry>
void Stage() {
  using Function = std::remove_reference_t<decltype(g_registrySyscalls.*Entry)>;
  g_registrySyscalls.*Entry = &Staged<Function>::template Call<Entry>;
}

}  // namespace

KillingSyscalls::KillingSyscalls() {
  g_passedOn = Real();
  Stage<&RegistrySyscalls::fstat>();
  Stage<&RegistrySyscalls::fstatat>();
  Stage<&RegistrySyscalls::faccessat>();
  Stage<&RegistrySyscalls::fsync>();
  Stage<&RegistrySyscalls::linkat>();
  Stage<&RegistrySyscalls::renameat>();
  Stage<&RegistrySyscalls::setLease>();
  Stage<&RegistrySyscalls::getLease>();
  Stage<&RegistrySyscalls::fstatfs>();
  KillAt(0);
}

int KillingSyscalls::Moments() { return g_moments; }

void KillingSyscalls::KillAt(int moment) {
  g_moments = 0;
  g_killAt = moment;
}
