find_package(GTest REQUIRED)
include(GoogleTest)

# tf_add_gtest(<name> [WIDGETS] SOURCES ... [LIBS ...])
# One test program; CTest discovers its cases. The shared test main isolates
# the program (offscreen, HOME and XDG folders inside the build tree).
# WIDGETS runs it under a QApplication.
function(tf_add_gtest name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE tf_test_main_widgets ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE tf_test_main ${ARG_LIBS})
  endif()
  tf_set_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
