# Tests of the two lists and the selected-file transfer, on the offscreen platform.
add_executable(lists_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/lists_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lists_harness.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lists_pathlist_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lists_removal_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lists_resultlist_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lists_transfer_test.cpp
)
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(lists_tests PRIVATE lists GTest::gtest Qt6::Test)
gtest_discover_tests(lists_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
