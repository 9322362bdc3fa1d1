# Files, directories, paths, environment and the loaded library of the hosted stand-in.
target_sources(win32_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/windows_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/current_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drive_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_in_use.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_removal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_directories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_loading.cpp)
