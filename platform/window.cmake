# The window layer: windows, dialogs, controls, the list view, image lists, resources,
# message boxes and the pump, over Qt 6 Widgets.
list(APPEND PLATFORM_UI_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/dialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dlgtemplate.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/imagelist.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/listctrl.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/msgbox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pump.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/resources.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/winapp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/qt_controls.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/qt_controls.h
  ${CMAKE_CURRENT_SOURCE_DIR}/qt_dialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/qt_dialog.h
  ${CMAKE_CURRENT_SOURCE_DIR}/qt_listview.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/qt_listview.h
  ${CMAKE_CURRENT_SOURCE_DIR}/qt_wndglue.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/qt_wndglue.h
)
