# The window layer on Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(window_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/window_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_fixture.h
  ${CMAKE_CURRENT_SOURCE_DIR}/window_recorder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_dialog_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_drop_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/drop_recording_list.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_list_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_msgbox_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_pump_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_routing_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_text_test.cpp
)
target_link_libraries(window_tests PRIVATE platform_ui GTest::gtest Qt6::Test)
gtest_discover_tests(window_tests
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
  DISCOVERY_TIMEOUT 60)

# Not tests: the pump's cost (bench/) and a demo dialog for a screenshot under Xvfb.
add_executable(pump_bench ${CMAKE_SOURCE_DIR}/bench/pump_bench.cpp)
target_link_libraries(pump_bench PRIVATE platform_ui)
add_executable(window_demo ${CMAKE_CURRENT_SOURCE_DIR}/window_demo.cpp)
target_link_libraries(window_demo PRIVATE platform_ui)
