// A fresh folder under the system's temporary directory, removed with all it
// holds when it goes (read-only entries are made writable first).
#ifndef MARLUN_TESTS_TEMP_FOLDER_H
#define MARLUN_TESTS_TEMP_FOLDER_H

#include <string>

class TempFolder {
 public:
  // The folder is named prefix followed by six random characters.
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

#endif
