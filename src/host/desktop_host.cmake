# The desktop host's side of the bridge, shared by the program and its tests.
add_library(hophome_desktop_host STATIC ${CMAKE_CURRENT_LIST_DIR}/desktop_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/showcase_source.cpp)
target_include_directories(hophome_desktop_host PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(hophome_desktop_host PUBLIC hophome_core)
target_link_libraries(hophome PRIVATE hophome_desktop_host)
