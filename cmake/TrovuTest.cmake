# trovu_add_test(NAME name SOURCES ... LIBS ...): one GoogleTest program, registered with ctest.
include(GoogleTest)
function(trovu_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Shanghai;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endfunction()

# trovu_glob_library(NAME name DIR dir [RECURSIVE] PUBLIC_LIBS ...): a library of every .cpp in
# DIR, and with RECURSIVE in its sub-folders by role too (an interface library while DIR has none yet).
function(trovu_glob_library)
  cmake_parse_arguments(L "RECURSIVE" "NAME;DIR" "PUBLIC_LIBS" ${ARGN})
  if(L_RECURSIVE)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
    file(GLOB_RECURSE _hdrs CONFIGURE_DEPENDS ${L_DIR}/*.h)
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
    file(GLOB _hdrs CONFIGURE_DEPENDS ${L_DIR}/*.h)
  endif()
  if(_srcs)
    add_library(${L_NAME} STATIC ${_srcs} ${_hdrs})
    target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${L_NAME} PUBLIC ${L_PUBLIC_LIBS})
  else()
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${L_NAME} INTERFACE ${L_PUBLIC_LIBS})
  endif()
endfunction()

# trovu_glob_test(NAME name DIR dir LIBS ...): one test program of every .cpp in DIR, if any.
function(trovu_glob_test)
  cmake_parse_arguments(T "" "NAME;DIR" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  if(_srcs)
    trovu_add_test(NAME ${T_NAME} SOURCES ${_srcs} LIBS ${T_LIBS})
  endif()
endfunction()
