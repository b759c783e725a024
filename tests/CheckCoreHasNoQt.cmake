# Fails when a source of the core includes a Qt header or names Qt in its
# build file.
file(GLOB_RECURSE sources ${CORE_DIR}/*.h ${CORE_DIR}/*.cpp ${CORE_DIR}/CMakeLists.txt)
foreach(f ${sources})
  file(STRINGS ${f} hits REGEX "#include *<Q|#include *\"Q|Qt[0-9]*::|find_package *\\( *Qt")
  if(hits)
    message(FATAL_ERROR "${f} depends on Qt: ${hits}")
  endif()
endforeach()
message(STATUS "core: no Qt in ${CORE_DIR}")
