# The files installed beside the programs: the desktop entry, the metainfo, the manual
# pages and the icons, checked with the desktop's own tools where they are installed.
add_executable(install_tests ${CMAKE_CURRENT_SOURCE_DIR}/install_files_test.cpp)
target_link_libraries(install_tests PRIVATE GTest::gtest_main)
add_dependencies(install_tests twinfind-cli twinfind_icon)
string(REPLACE ";" " " icon_sizes "${TWINFIND_ICON_SIZES}")
target_compile_definitions(install_tests PRIVATE
  TWINFIND_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  TWINFIND_METAINFO="${TWINFIND_METAINFO}"
  TWINFIND_ICON_DIR="${TWINFIND_ICON_DIR}"
  TWINFIND_ICON_SIZES="${icon_sizes}"
  TWINFIND_GUI_NAME="$<TARGET_FILE_NAME:twinfind>"
  TWINFIND_CLI_PATH="$<TARGET_FILE:twinfind-cli>")
gtest_discover_tests(install_tests DISCOVERY_TIMEOUT 60)
