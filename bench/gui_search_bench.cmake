# The main window's search beside the headless one (bench/gui_search_bench.sh).
add_executable(gui_search_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/gui_search_bench.cpp)
target_link_libraries(gui_search_bench PRIVATE app)
