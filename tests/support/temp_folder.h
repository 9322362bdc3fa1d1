// A fresh folder under the system's temporary directory, removed with all it
// holds (read-only entries made writable first) when it goes. For tests, fuzz
// targets and benchmarks alike: no test framework here.
#ifndef MARLUN_TESTS_TEMP_FOLDER_H
#define MARLUN_TESTS_TEMP_FOLDER_H

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

class TempFolder {
 public:
  // The folder is named prefix-XXXXXX; Path() is empty when it can't be made.
  explicit TempFolder(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    if (path_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink()) chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

#endif
