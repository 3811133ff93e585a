# The application, its main window and dialogs, on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(app_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/app_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app_fixture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app_fixture.h
  ${CMAKE_CURRENT_SOURCE_DIR}/app_dialogs_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app_layout_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app_search_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app_startup_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app_version_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lists_harness.cpp
)
target_link_libraries(app_tests PRIVATE app res lists engine platform_ui GTest::gtest Qt6::Test)
gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
