# QUARVEL-SR: the program. Its parts live in a static library, written
# against ui.h alone, so that the tests can run the real start-up and event
# loop in-process on the recording back end (ui/null).
add_library(quarvel_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Quarvel-SR.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/welcome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/motion.cpp)
target_include_directories(quarvel_app PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The File menu's pictures drawn off screen, for Save Picture and Record Video.
target_sources(quarvel_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/offscreen/offscreen.cpp)
target_include_directories(quarvel_app PUBLIC ${CMAKE_CURRENT_LIST_DIR}/offscreen)
# Set Values: typed speed, time, camera position and view angle.
target_sources(quarvel_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/setvalues/SetValuesDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setvalues/typed_values.cpp)
target_include_directories(quarvel_app PUBLIC ${CMAKE_CURRENT_LIST_DIR}/setvalues)
target_link_libraries(quarvel_app PUBLIC quarvel_picture quarvel_navigate quarvel_effects quarvel_camera mubo tarv quarvel_texture quarvel_numbers OpenGL::OpenGL)
# The program is written against ui.h; which back end it runs on is the
# executable's choice: Qt's here, the recording one in the tests.
target_link_libraries(quarvel_app PUBLIC quarvel_ui)

if(TARGET quarvel_ui_qt)
  add_executable(QUARVEL-SR ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/cmdline/cmdline.cpp)
  target_link_libraries(QUARVEL-SR PRIVATE quarvel_app quarvel_ui_qt quarvel_version)
  set_target_properties(QUARVEL-SR PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUARVEL_STAGE_BINDIR})
  install(TARGETS QUARVEL-SR RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The icon is part of the program, drawn by tools/gen-icon as it is built,
# so that the windows have it wherever the program's data folder is.
set(QUARVEL_ICON_INCLUDE ${CMAKE_CURRENT_BINARY_DIR}/quarvel-icon.inc)
add_custom_command(OUTPUT ${QUARVEL_ICON_INCLUDE}
  COMMAND gen-icon --include ${QUARVEL_ICON_INCLUDE}
  DEPENDS gen-icon
  COMMENT "Drawing the program's icon")
target_sources(quarvel_app PRIVATE ${QUARVEL_ICON_INCLUDE})
target_include_directories(quarvel_app PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
