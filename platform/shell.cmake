# The shell layer: global memory, dropped and dragged files, the trash, opening files,
# the registry and help, over Qt 6 Widgets and GIO.
list(APPEND PLATFORM_UI_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/fileuri.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/globalmem.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ole_datasource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/registry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_drop.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_exec.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell_trash.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shelldrop.cpp
)
