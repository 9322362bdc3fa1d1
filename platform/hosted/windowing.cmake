# The hosted windowing: windows, message queue, dialog manager and controls
# inside win32_platform; the program's resources compiled by llvm-rc and
# embedded; the terminal screen; and the process entry (main).
target_sources(win32_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/button_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/create_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_window_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_units.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_window_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hosted_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/static_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_station.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowing_testing.cpp)

# The same resource script as the Windows build, preprocessed with the C
# compiler (RC_INVOKED, the hosted headers) and compiled by llvm-rc. The input
# follows "--": llvm-rc reads an absolute path such as /c... as an option.
find_program(MARLUN_LLVM_RC NAMES llvm-rc-14 llvm-rc REQUIRED)
set(marlun_res_dir ${CMAKE_CURRENT_BINARY_DIR}/resources)
set(MARLUN_HOSTED_RES ${marlun_res_dir}/marlun.res CACHE INTERNAL "The hosted build's .res")
file(GLOB marlun_resource_inputs CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/resources/* ${CMAKE_CURRENT_LIST_DIR}/include/*.h)
add_custom_command(
  OUTPUT ${marlun_res_dir}/marlun.res
  COMMAND ${CMAKE_COMMAND} -E make_directory ${marlun_res_dir}
  COMMAND ${CMAKE_C_COMPILER} -E -P -x c -DRC_INVOKED
          -I${CMAKE_CURRENT_LIST_DIR}/include -I${PROJECT_SOURCE_DIR}/resources
          ${PROJECT_SOURCE_DIR}/resources/marlun.rc -o ${marlun_res_dir}/marlun.rc.i
  COMMAND ${MARLUN_LLVM_RC} /no-preprocess /I ${PROJECT_SOURCE_DIR}/resources
          /FO ${marlun_res_dir}/marlun.res -- ${marlun_res_dir}/marlun.rc.i
  DEPENDS ${marlun_resource_inputs}
  COMMENT "Compiling resources/marlun.rc with llvm-rc"
  VERBATIM)
add_custom_command(
  OUTPUT ${marlun_res_dir}/embedded_resources.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${marlun_res_dir}/marlun.res
          -DOUTPUT=${marlun_res_dir}/embedded_resources.cpp
          -P ${CMAKE_CURRENT_LIST_DIR}/embed_bytes.cmake
  DEPENDS ${marlun_res_dir}/marlun.res ${CMAKE_CURRENT_LIST_DIR}/embed_bytes.cmake
  VERBATIM)
add_library(marlun_embedded_resources STATIC ${marlun_res_dir}/embedded_resources.cpp)
target_include_directories(marlun_embedded_resources PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The terminal screen and the key bytes of standard input (ncurses).
set(CURSES_NEED_NCURSES TRUE)
find_package(Curses REQUIRED)
add_library(win32_terminal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/stdin_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_screen.cpp)
target_include_directories(win32_terminal
  PUBLIC ${CMAKE_CURRENT_LIST_DIR}
  PRIVATE ${CURSES_INCLUDE_DIRS})
target_link_libraries(win32_terminal PUBLIC win32_platform PRIVATE ${CURSES_LIBRARIES})

# The process entry: main, which calls the program's WinMain.
add_library(win32_process_entry OBJECT ${CMAKE_CURRENT_LIST_DIR}/process_entry.cpp)
target_include_directories(win32_process_entry PRIVATE ${CMAKE_CURRENT_LIST_DIR}
                                                       ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(win32_process_entry PUBLIC win32_platform win32_terminal
                                                 marlun_embedded_resources)
