# QUARVEL-SR: the program. Its parts live in a static library so that the
# tests can run the real start-up and message loop in-process.
add_library(quarvel_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Quarvel-SR.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp)
target_include_directories(quarvel_app PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quarvel_app PUBLIC quarvel_picture quarvel_navigate mubo tarv quarvel_platform quarvel_texture OpenGL::OpenGL)

add_executable(QUARVEL-SR ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(QUARVEL-SR PRIVATE quarvel_app)
set_target_properties(QUARVEL-SR PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUARVEL_STAGE_BINDIR})
install(TARGETS QUARVEL-SR RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
