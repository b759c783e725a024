# Copies the operator's files into the program directory when they are not
# there yet; existing ones are left as they are.
file(GLOB seeds RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(name ${seeds})
  if(NOT EXISTS ${PROGRAM_DIR}/${name})
    file(COPY ${SOURCE_DIR}/${name} DESTINATION ${PROGRAM_DIR})
  endif()
endforeach()
