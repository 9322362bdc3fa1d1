# The registry: registry.reg in the machine folder, parsed, kept as text and
# rewritten line by line.
target_sources(win32_platform PRIVATE
  registry_calls.cpp
  registry_edit.cpp
  registry_file.cpp
  registry_handles.cpp
  registry_model.cpp
  registry_names.cpp
  registry_parse.cpp)
