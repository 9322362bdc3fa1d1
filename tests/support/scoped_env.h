// Sets or unsets environment variables for the life of a scope, and puts back
// what was there before, also when an assertion ends the test early.
#ifndef MARLUN_TESTS_SCOPED_ENV_H
#define MARLUN_TESTS_SCOPED_ENV_H

#include <stdlib.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class ScopedEnv {
 public:
  // A null value unsets the variable.
  ScopedEnv(const char* name, const char* value) { Set(name, value); }
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> variables) {
    for (const auto& [name, value] : variables) Set(name, value);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->present) {
        setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        unsetenv(it->name.c_str());
      }
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  struct Saved {
    std::string name;
    bool present;
    std::string value;
  };

  void Set(const char* name, const char* value) {
    const char* previous = getenv(name);
    saved_.push_back({name, previous != nullptr, previous != nullptr ? previous : ""});
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

  std::vector<Saved> saved_;
};

#endif
