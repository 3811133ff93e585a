# Tests of the file listing and strings (platform, no window layer) and of the engine.
add_executable(platform_core_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/platform_cstring_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform_findfile_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform_fileread_test.cpp
)
target_link_libraries(platform_core_tests PRIVATE platform GTest::gtest_main)
gtest_discover_tests(platform_core_tests DISCOVERY_TIMEOUT 60)

add_executable(engine_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/engine_index_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine_scan_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine_group_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine_run_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine_cli_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine_shortcut_test.cpp
)
target_link_libraries(engine_tests PRIVATE engine GTest::gtest_main)
# The command-line tests start the real program.
add_dependencies(engine_tests twinfind-cli)
target_compile_definitions(engine_tests PRIVATE TWINFIND_CLI_PATH="$<TARGET_FILE:twinfind-cli>")
gtest_discover_tests(engine_tests DISCOVERY_TIMEOUT 60)
