# Every text of every dialog, at scale 1 and at scale 2 (a HiDPI desktop): the same tests
# listed twice, each run with its own QT_SCALE_FACTOR.
add_executable(text_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/text_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text_fit_test.cpp
)
target_link_libraries(text_tests PRIVATE app res platform_ui GTest::gtest)
foreach(scale 1 2)
  gtest_discover_tests(text_tests
    TEST_PREFIX "scale${scale}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_SCALE_FACTOR=${scale}")
endforeach()
