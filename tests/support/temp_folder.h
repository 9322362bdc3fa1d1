// A fresh folder under the system's temporary directory, removed with all it
// holds when it goes (read-only entries are made writable first, links are
// never followed). For tests, fuzz targets and benchmarks alike: no test
// framework here; a folder that can't be made ends the process.
#ifndef MARLUN_TESTS_TEMP_FOLDER_H
#define MARLUN_TESTS_TEMP_FOLDER_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

class TempFolder {
 public:
  // The folder is named prefix followed by six random characters.
  explicit TempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      perror(("mkdtemp " + pattern).c_str());
      abort();
    }
    path_ = pattern;
  }
  ~TempFolder() {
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
