# Tests of the shell layer: global memory, drops in and drags out, the trash, opening
# files and the registry. main() isolates HOME and the XDG folders and makes the QApplication.
add_executable(shell_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_globalmem_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_drop_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_drag_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_trash_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_exec_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_registry_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_windowdrop_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/drop_recording_list.cpp
)
target_link_libraries(shell_tests PRIVATE platform_ui GTest::gtest)
# Rows are named; the parameters' bytes would only make the test names unstable.
gtest_discover_tests(shell_tests
  NO_PRETTY_VALUES
  PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
  DISCOVERY_TIMEOUT 60
)
